#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace ui {

// Read-only text: plain or attributed, one or more lines, vertically centred,
// optionally shrunk to fit its width down to a minimum scale. Takes no
// touches by default.
class Label : public View {
public:
    static std::shared_ptr<Label> create(const Rect& frame = {});
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    // Set: the text is its string; plain setters then restyle the whole text.
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<AttributedString> text);

    const gfx::Font& font() const { return font_; }
    void setFont(const gfx::Font& font);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; }
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c) { highlightedTextColor_ = c; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on) { highlighted_ = on; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; }
    // 0: as many lines as needed.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjusts_ = on; }
    double minimumScaleFactor() const { return minScale_; }
    void setMinimumScaleFactor(double s) { minScale_ = s; }
    double preferredMaxLayoutWidth() const { return preferredMax_; }
    void setPreferredMaxLayoutWidth(double w);

    // The font drawn at the current width (smaller when shrinking applies).
    gfx::Font effectiveFont() const;
    // What is drawn: the attributed text, or the text in the label's style.
    AttributedString displayText() const;
    gfx::TextOptions textOptions(double width, const gfx::Font& font) const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    std::string text_;
    std::optional<AttributedString> attributed_;
    gfx::Font font_ = gfx::Font::systemFont(17);
    Color textColor_ = Color::blackColor();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Natural;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncateTail;
    bool adjusts_ = false;
    double minScale_ = 0;
    double preferredMax_ = 0;
};

} // namespace ui
