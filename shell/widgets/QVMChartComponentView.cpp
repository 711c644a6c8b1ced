/*
 * Sets the shared chart defaults: margins, grid and axis colours, and a plot width taken from the
 * frame when the view is made.
 */
#include "shell/widgets/QVMChartComponentView.h"

QVMChartComponentView::QVMChartComponentView(const ui::Rect& frame) : ui::View(frame) { initConfigures(); }

void QVMChartComponentView::initConfigures() {
    setBackgroundColor(ui::Color::whiteColor());
    left_gap = 50;
    right_gap = 20;
    top_gap = 20;
    bottom_gap = 20;
    bottom_line_gap = 25;
    // A 320-wide frame gives 320 − 50 − 20 = 250.
    seperator_width = static_cast<float>(frame().width()) - left_gap - right_gap;
    lineColor = ui::Color::fromHex(0xDBDBDB, 0.3);
    borderColor = ui::Color::fromHex(0xDBDBDB, 1.0);
}
