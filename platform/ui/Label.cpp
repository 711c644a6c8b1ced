/*
 * Keeps plain text and optional attributed text in step, measures with gfx::measureText using
 * options built from the label's style, and draws with one layout that centres vertically. Setters
 * that change the size invalidate the intrinsic content size; the colour, alignment and highlight
 * setters do not.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/TextLayout.h"

namespace ui {

namespace {
// Sizes come out whole points up, as the platform rounds label sizes.
Size ceilSize(Size s) { return {std::ceil(s.width), std::ceil(s.height)}; }
} // namespace

std::shared_ptr<Label> Label::create(const Rect& frame) { return std::make_shared<Label>(frame); }

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& text) {
    text_ = text;
    // Setting plain text drops the attributed copy, so displayText shows the new string in the
    // label's own style.
    attributed_.reset();
    invalidateIntrinsicContentSize();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    // text_ mirrors the attributed string so the empty checks cover both kinds; clearing gives an
    // empty text.
    text_ = attributed_ ? attributed_->string() : std::string();
    invalidateIntrinsicContentSize();
}

void Label::setFont(const gfx::Font& font) {
    font_ = font;
    invalidateIntrinsicContentSize();
}

void Label::setNumberOfLines(int n) {
    // Negative counts are clamped to 0, meaning as many lines as needed.
    lines_ = std::max(0, n);
    invalidateIntrinsicContentSize();
}

void Label::setPreferredMaxLayoutWidth(double w) {
    preferredMax_ = w;
    invalidateIntrinsicContentSize();
}

AttributedString Label::displayText() const {
    if (attributed_) return *attributed_;
    return AttributedString(text_);
}

gfx::TextOptions Label::textOptions(double width, const gfx::Font& font) const {
    gfx::TextOptions o;
    o.width = width;
    o.maxLines = lines_;
    o.lineBreak = lineBreak_;
    // Natural alignment is laid out as left.
    o.alignment = alignment_ == TextAlignment::Natural ? TextAlignment::Left : alignment_;
    o.font = font;
    o.color = highlighted_ && highlightedTextColor_ ? *highlightedTextColor_ : textColor_;
    // Disabled halves the alpha: opaque black becomes alpha 0.5.
    if (!enabled_) o.color = o.color.withAlpha(o.color.alpha() * 0.5);
    return o;
}

gfx::Font Label::effectiveFont() const {
    // Shrinks only with adjusting on, exactly one line, some text and a positive width.
    if (!adjusts_ || lines_ != 1 || text_.empty() || bounds().width() <= 0) return font_;
    double natural = gfx::measureText(displayText(), textOptions(0, font_)).width;
    if (natural <= bounds().width()) return font_;
    // Example: natural width 200, bounds 150 and minimum 0.5 give scale 0.75, so a 17-point font
    // becomes 12.75. With bounds 80 the scale would be 0.4, which rises to 0.5 even though the
    // text still overflows.
    double scale = std::max(minScale_ > 0 ? minScale_ : 0.0, bounds().width() / natural);
    return font_.withSize(font_.pointSize() * scale);
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    // A single line is measured with width 0, meaning no wrapping; more lines wrap at the width
    // given.
    double width = lines_ == 1 ? 0 : std::max(0.0, size.width);
    return ceilSize(gfx::measureText(displayText(), textOptions(width, font_)));
}

Size Label::intrinsicContentSize() const {
    // The preferred maximum width wins; without it, multi-line text wraps at the current bounds.
    double width = preferredMax_ > 0 ? preferredMax_ : (lines_ == 1 ? 0 : bounds().width());
    return sizeThatFits({width, 0});
}

void Label::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (text_.empty()) return;
    Rect b = bounds();
    auto options = textOptions(b.width(), effectiveFont());
    // One layout: centred when the lines fit, from the top when cut.
    options.height = b.height();
    options.centreVertically = true;
    canvas.drawText(displayText(), b, options);
}

} // namespace ui
