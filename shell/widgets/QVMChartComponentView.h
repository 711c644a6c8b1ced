#pragma once

#include <memory>

#include "platform/ui/View.h"

// Base of the chart views: white background, the gaps around the plot and
// the colours of the grid and the axes.
class QVMChartComponentView : public ui::View {
public:
    explicit QVMChartComponentView(const ui::Rect& frame = {});

    float left_gap = 0;
    float right_gap = 0;
    float top_gap = 0;
    float bottom_gap = 0;
    float bottom_line_gap = 0;
    // The plot width, from the frame at set-up.
    float seperator_width = 0;
    ui::Color lineColor;   // grid lines
    ui::Color borderColor; // axes and the chart line

protected:
    void initConfigures();
};
