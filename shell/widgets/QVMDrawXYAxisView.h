#pragma once

#include <string>
#include <vector>

#include "shell/widgets/QVMChartDataView.h"

namespace gfx {
class Canvas;
}

// A chart view with two axes, the value range of its points, the y labels,
// the x labels and the grid.
class QVMDrawXYAxisView : public QVMChartDataView {
public:
    static constexpr int kGridLines = 12;
    static constexpr double kLabelFontSize = 11;
    static constexpr unsigned kLabelColor = 0x666666;

    explicit QVMDrawXYAxisView(const ui::Rect& frame = {});

    // The value range, worked out from the points when drawn.
    float max_rate = 0;
    float min_rate = 0;
    float min_max_gap = 0;
    // Distance between grid lines, from the frame at set-up.
    float v_slice = 0;

    void caculateMaxMinRate();

    // Label k of 12 from the top: the value as "%.0f%%" padded to 5
    // characters, vertically centred on `y`.
    struct YLabel {
        std::string text;
        double y = 0;
    };
    std::vector<YLabel> yLabels() const;
    // The centre of each x label; empty without points.
    std::vector<double> xLabelCenters() const;

    void drawCoordnate(gfx::Canvas& canvas) const;
    void drawDates(gfx::Canvas& canvas) const;
    void drawYData(gfx::Canvas& canvas) const;
    void drawYGridLine(gfx::Canvas& canvas) const;
};
