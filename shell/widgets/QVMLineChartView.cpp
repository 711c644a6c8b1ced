/*
 * Draws a rate chart. It runs the base view's axis, date, range, y-label and grid steps, then
 * strokes a polyline through the points that linePoints maps from arr_rates.
 */
#include "shell/widgets/QVMLineChartView.h"

#include "platform/graphics/Canvas.h"

std::vector<ui::Point> QVMLineChartView::linePoints() const {
    std::vector<ui::Point> points;
    const double w = frame().width(), h = frame().height();
    const double plotHeight = h - top_gap - bottom_line_gap;
    const size_t n = arr_rates.size();
    for (const auto& point : arr_rates) {
        // A lone point sits on the y axis whatever its index: there is no spacing to scale by.
        double x = left_gap;
        // Indices are spread evenly over the plot width. For example, with w 300, gaps 40 and 20
        // and five rates, index 2 lands at 40 + 240 * 2 / 4 = 160.
        if (point.index != 0 && n > 1)
            x = left_gap + (w - left_gap - right_gap) * static_cast<double>(point.index) / static_cast<double>(n - 1);
        // A rate equal to max_rate sits at top_gap; lower rates move down in proportion to their
        // distance below max_rate over min_max_gap.
        const double y = top_gap + plotHeight * (max_rate - static_cast<float>(point.rate)) / min_max_gap;
        points.push_back({x, y});
    }
    return points;
}

void QVMLineChartView::drawLineChart(gfx::Canvas& canvas) const {
    // An empty list returns here, before points.front() is read.
    if (arr_rates.empty()) return;
    const auto points = linePoints();
    canvas.save();
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.setLineJoin(gfx::LineJoin::Round);
    canvas.beginPath();
    canvas.moveTo(points.front());
    for (size_t i = 1; i < points.size(); ++i) canvas.lineTo(points[i]);
    canvas.strokePath(borderColor, 1);
    canvas.restore();
}

void QVMLineChartView::drawRect(gfx::Canvas& canvas, const ui::Rect& /*rect*/) {
    drawCoordnate(canvas);
    drawDates(canvas);
    // linePoints reads max_rate and min_max_gap, so the range has to be computed before the line
    // is drawn.
    caculateMaxMinRate();
    drawYData(canvas);
    drawYGridLine(canvas);
    drawLineChart(canvas);
}
