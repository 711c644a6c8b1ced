/*
 * Draws a progress disk: a back disk, then either nothing, a full disk in the finish colour, or a
 * pie wedge for the fraction done. Each colour falls back to a fixed default when unset.
 * setPercent stores the value and asks for a redraw, so drawRect always reads the latest percent.
 * The two helper methods paint an inner disk and the circle view's percentage text onto a canvas
 * they are given.
 */
#include "shell/widgets/ProgressView.h"

#include <numbers>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "shell/widgets/QVMCircleView.h"

ProgressView::ProgressView(const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::clearColor()); }

void ProgressView::setPercent(float percent) {
    percent_ = percent;
    setNeedsDisplay();
}

void ProgressView::drawRect(gfx::Canvas& canvas, const ui::Rect& /*rect*/) {
    const ui::Rect b = bounds();
    const ui::Point center{b.width() / 2, b.height() / 2};
    const double radius = b.width() / 2;
    const ui::Rect disk(center.x - radius, center.y - radius, 2 * radius, 2 * radius);
    canvas.fillEllipse(disk, arcBackColor.value_or(ui::Color::lightGrayColor()));
    // Zero and anything above 1 leave only the back disk; for example, 1.2 draws no wedge.
    if (percent_ == 0 || percent_ > 1) return;
    if (percent_ == 1) {
        canvas.fillEllipse(disk, arcFinishColor.value_or(ui::Color::greenColor()));
        return;
    }
    // Angle π/2 is the bottom of the disk, so the wedge begins there; at 0.25 the arc runs from
    // π/2 to π.
    constexpr double kBottom = std::numbers::pi / 2;
    canvas.beginPath();
    canvas.moveTo(center);
    canvas.addArc(center, radius, kBottom, kBottom + percent_ * 2 * std::numbers::pi, true);
    canvas.closePath();
    canvas.fillPath(arcUnfinishColor.value_or(ui::Color::blueColor()));
}

void ProgressView::addCenterBack(gfx::Canvas& canvas) const {
    const double w = bounds().width();
    // For a 100-wide view with width 0 the radius is 50 − 5 = 45.
    const double radius = w / 2 - (width_ == 0 ? 5 : width_);
    const ui::Point center{w / 2, bounds().height() / 2};
    canvas.fillEllipse(ui::Rect(center.x - radius, center.y - radius, 2 * radius, 2 * radius),
                       centerColor.value_or(ui::Color::whiteColor()));
}

void ProgressView::addCenterLabel(gfx::Canvas& canvas) const {
    const auto text = QVMCircleView::percentText(percent_);
    if (!text) return;
    const double size = QVMCircleView::percentFontSize(percent_);
    const double w = bounds().width();
    gfx::TextOptions options;
    options.font = gfx::Font::boldSystemFont(size);
    options.color = percent_ == 1 ? arcFinishColor.value_or(ui::Color::greenColor())
                                  : arcUnfinishColor.value_or(ui::Color::blueColor());
    options.alignment = gfx::TextAlignment::Center;
    options.maxLines = 1;
    options.height = bounds().height();
    // The text box is inset 5 on each side and centred vertically; at height 100 and size 13 it
    // starts at y 43.5.
    canvas.drawText(gfx::AttributedString(*text), ui::Rect(5, (bounds().height() - size) / 2, w - 10, size), options);
}
