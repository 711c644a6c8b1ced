/*
 * Draws a percentage ring and its centred label. The view stores percent and redraws on each
 * change. The static text and font-size helpers are also used by the progress disk, so both views
 * label percentages the same way.
 */
#include "shell/widgets/QVMCircleView.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"

namespace {
constexpr double kLineWidth = 3;
} // namespace

QVMCircleView::QVMCircleView(const ui::Rect& frame) : ui::View(frame) {
    setBackgroundColor(ui::Color::clearColor());
}

void QVMCircleView::setPercent(float percent) {
    percent_ = percent;
    setNeedsDisplay();
}

std::optional<std::string> QVMCircleView::percentText(float percent) {
    // Exactly 1 gives "100%"; 0.1234 gives "12.34%", and 1.5 or any negative value gives none.
    if (percent == 1) return "100%";
    if (percent >= 0 && percent < 1) {
        char text[32];
        std::snprintf(text, sizeof text, "%0.2f%%", static_cast<double>(percent) * 100);
        return text;
    }
    return std::nullopt;
}

// Sizes 13 and 14 match the two text ranges of percentText.
double QVMCircleView::percentFontSize(float percent) { return percent >= 0 && percent < 1 ? 13 : 14; }

void QVMCircleView::drawRect(gfx::Canvas& canvas, const ui::Rect& /*rect*/) {
    const double w = frame().width(), h = frame().height();
    // The ring is inset 5 on each side: a 100-wide view gives radius 45.
    const double r = (w - 10) / 2;
    const ui::Point center{w / 2, h / 2};
    constexpr double kBottom = std::numbers::pi / 2;

    // Save and restore keep the round caps and joins out of the text drawing.
    canvas.save();
    canvas.setLineCap(gfx::LineCap::Round);
    canvas.setLineJoin(gfx::LineJoin::Round);
    canvas.beginPath();
    canvas.addArc(center, r, 0, 2 * std::numbers::pi, true);
    canvas.strokePath(ui::Color::lightGrayColor(), kLineWidth);
    canvas.beginPath();
    // Starts at the bottom; at 0.5 the arc sweeps half the ring.
    canvas.addArc(center, r, kBottom, kBottom + percent_ * 2 * std::numbers::pi, true);
    canvas.strokePath(ui::Color::redColor(), kLineWidth);
    canvas.restore();

    const auto text = percentText(percent_);
    if (!text) return;
    const double size = percentFontSize(percent_);
    gfx::TextOptions options;
    options.font = gfx::Font::boldSystemFont(size);
    options.color = ui::Color::lightGrayColor();
    options.alignment = gfx::TextAlignment::Center;
    options.maxLines = 1;
    // The box is one font size high; the line may overhang it rather than vanish.
    options.height = h;
    // The box is centred from the width, so the text is vertically centred in a square view: width
    // 100, size 13 gives y 43.5.
    canvas.drawText(gfx::AttributedString(*text), ui::Rect(w / 2 - r, (w - size) / 2, 2 * r, size), options);
}
