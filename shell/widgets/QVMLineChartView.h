#pragma once

#include <vector>

#include "shell/widgets/QVMDrawXYAxisView.h"

// The rate line over the axes, labels and grid.
class QVMLineChartView : public QVMDrawXYAxisView {
public:
    using QVMDrawXYAxisView::QVMDrawXYAxisView;

    // Where each point goes, in list order (after caculateMaxMinRate).
    std::vector<ui::Point> linePoints() const;

    void drawLineChart(gfx::Canvas& canvas) const;
    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
};
