/*
 * Computes a chart's value range and draws its axes, percent labels on the y axis, a fixed label
 * under each x point and horizontal grid lines onto a canvas. The constructor fixes the grid
 * spacing from the frame. caculateMaxMinRate must run over y_arr_rates before yLabels or
 * drawYData, because the labels read max_rate and min_max_gap. Each draw method is a const pass
 * over the inherited point arrays and gaps, and those that depend on points return early when
 * their array is empty.
 */
#include "shell/widgets/QVMDrawXYAxisView.h"

#include <cstdio>
#include <limits>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace {

constexpr const char* kDateLabel = "2016";
constexpr double kYLabelInset = 40;

gfx::Font labelFont() { return gfx::Font::systemFont(QVMDrawXYAxisView::kLabelFontSize); }

gfx::Color labelColor() { return gfx::Color::fromHex(QVMDrawXYAxisView::kLabelColor); }

// One line of label text with its top left corner at `origin`.
void drawLabel(gfx::Canvas& canvas, const std::string& text, ui::Point origin, const gfx::Size& size) {
    gfx::TextOptions options;
    options.font = labelFont();
    options.color = labelColor();
    options.maxLines = 1;
    options.width = size.width + 1;
    options.height = size.height + 1;
    canvas.drawText(gfx::AttributedString(text), ui::Rect(origin, {size.width + 1, size.height + 1}), options);
}

} // namespace

QVMDrawXYAxisView::QVMDrawXYAxisView(const ui::Rect& frame) : QVMChartDataView(frame) {
    // Eleven gaps separate the 12 grid lines, e.g. a 300-point frame with top_gap 20 and
    // bottom_line_gap 30 gives v_slice 250/11 ≈ 22.7.
    v_slice = (static_cast<float>(frame.height()) - top_gap - bottom_line_gap) / 11;
}

void QVMDrawXYAxisView::caculateMaxMinRate() {
    max_rate = 0;
    // Starting min at infinity lets the first point set it. With no points, max stays 0 and min
    // stays infinity, so the gap is negative and the fallback below makes the range −1 to 1.
    min_rate = std::numeric_limits<float>::infinity();
    for (const auto& point : y_arr_rates) {
        const auto rate = static_cast<float>(point.rate);
        if (rate >= max_rate) max_rate = rate;
        if (rate <= min_rate) min_rate = rate;
    }
    min_max_gap = max_rate - min_rate;
    // Near-equal values give an almost zero gap. A positive value v then becomes the range 0 to 2v
    // (e.g. 0.05 gives 0 to 0.1), and anything else becomes −1 to 1.
    if (min_max_gap < 0.001f) {
        if (max_rate > 0.001f) {
            max_rate *= 2;
            min_rate = 0;
        } else {
            min_rate = -1;
            max_rate = 1;
        }
        min_max_gap = max_rate - min_rate;
    }
}

std::vector<QVMDrawXYAxisView::YLabel> QVMDrawXYAxisView::yLabels() const {
    std::vector<YLabel> labels;
    for (int k = 0; k < kGridLines; ++k) {
        // Labels step down from max_rate by gap/11, so label 11 equals min_rate. For example, the
        // range 0 to 0.1 gives 10%, 9%, 8% … 0% after rounding.
        const float value = max_rate - static_cast<float>(k) * min_max_gap / 11;
        char percent[64];
        std::snprintf(percent, sizeof percent, "%.0f%%", static_cast<double>(value) * 100);
        std::string text = percent;
        // Left-pads with spaces to five characters, e.g. "5%" becomes "   5%". Longer text is left
        // unchanged.
        if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
        labels.push_back({text, top_gap + k * static_cast<double>(v_slice)});
    }
    return labels;
}

std::vector<double> QVMDrawXYAxisView::xLabelCenters() const {
    std::vector<double> centers;
    const size_t n = x_arr_rates.size();
    // A single point gets one centre in the middle of the x axis. With no points the vector stays
    // empty.
    if (n == 1) centers.push_back(left_gap + seperator_width / 2.0);
    for (size_t i = 0; n > 1 && i < n; ++i) {
        // With three or more points the last centre is pinned to the frame's right inset instead
        // of the even spacing. For example, n = 3, left_gap 40 and seperator_width 300 give 40,
        // 190, then width − right_gap. With two points both use even spacing.
        if (n >= 3 && i == n - 1)
            centers.push_back(frame().width() - right_gap);
        else
            centers.push_back(left_gap + static_cast<double>(i) * seperator_width / static_cast<double>(n - 1));
    }
    return centers;
}

void QVMDrawXYAxisView::drawCoordnate(gfx::Canvas& canvas) const {
    const double h = frame().height();
    // Both axes start at the plot's bottom-left corner: the x axis runs seperator_width to the
    // right and the y axis runs up to top_gap.
    const ui::Point origin{left_gap, h - bottom_line_gap};
    canvas.strokeLine(origin, {left_gap + seperator_width, h - bottom_line_gap}, borderColor, 1);
    canvas.strokeLine(origin, {left_gap, top_gap}, borderColor, 1);
}

void QVMDrawXYAxisView::drawDates(gfx::Canvas& canvas) const {
    if (x_arr_rates.empty()) return;
    const gfx::Size size = gfx::measureText(kDateLabel, labelFont());
    const double top = frame().height() - bottom_gap;
    // The same fixed text is drawn under every point, centred on its x centre, with its top
    // bottom_gap above the frame's bottom.
    for (double center : xLabelCenters()) drawLabel(canvas, kDateLabel, {center - size.width / 2, top}, size);
}

void QVMDrawXYAxisView::drawYData(gfx::Canvas& canvas) const {
    if (y_arr_rates.empty()) return;
    for (const auto& label : yLabels()) {
        const gfx::Size size = gfx::measureText(label.text, labelFont());
        // Each label starts kYLabelInset points left of the y axis and is vertically centred on
        // its grid line.
        drawLabel(canvas, label.text, {left_gap - kYLabelInset, label.y - size.height / 2}, size);
    }
}

void QVMDrawXYAxisView::drawYGridLine(gfx::Canvas& canvas) const {
    if (y_arr_rates.empty()) return;
    const double right = frame().width() - right_gap;
    for (int k = 0; k < kGridLines; ++k) {
        // Uses the same y positions as yLabels, so each label sits on its line.
        const double y = top_gap + k * static_cast<double>(v_slice);
        canvas.strokeLine({left_gap, y}, {right, y}, lineColor, 1);
    }
}
