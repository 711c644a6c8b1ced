#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace gfx {

// A range in UTF-16 units, as the platform counts text.
struct Range {
    size_t location = 0;
    size_t length = 0;
    size_t end() const { return location + length; }
    bool operator==(const Range&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct ParagraphStyle {
    double lineSpacing = 0;  // extra space between lines, points
    double paragraphSpacing = 0;
    double firstLineHeadIndent = 0;
    double minimumLineHeight = 0;
    double maximumLineHeight = 0;
    TextAlignment alignment = TextAlignment::Natural;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    bool operator==(const ParagraphStyle&) const = default;
};

// Attributes of one run; unset values take the defaults of whoever draws the
// text (a label's font and text colour).
struct TextAttributes {
    std::optional<Font> font{};
    std::optional<Color> color{};
    std::optional<Color> backgroundColor{};
    bool strikethrough = false;
    std::optional<Color> strikethroughColor{};
    bool underline = false;
    std::optional<Color> underlineColor{};
    double kern = 0;           // extra advance after each character, points
    double baselineOffset = 0; // points, up
    std::optional<ParagraphStyle> paragraph{};
    bool operator==(const TextAttributes&) const = default;
};

// Text with per-range attributes. Ranges past the end are clipped to it; a
// boundary that falls inside a surrogate pair moves to the character's start.
class AttributedString {
public:
    struct Run {
        Range range;
        TextAttributes attributes;
        bool operator==(const Run&) const = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    size_t length() const { return length_; }  // UTF-16 units
    bool empty() const { return text_.empty(); }

    // Replaces every attribute in the range.
    void setAttributes(const Range& range, const TextAttributes& attributes);
    // Set one attribute over the range, keeping the others.
    void addFont(const Range& range, const Font& font);
    void addColor(const Range& range, const Color& color);
    void addBackgroundColor(const Range& range, const Color& color);
    void addStrikethrough(const Range& range, bool on = true, std::optional<Color> color = {});
    void addUnderline(const Range& range, bool on = true, std::optional<Color> color = {});
    void addKern(const Range& range, double kern);
    void addParagraphStyle(const Range& range, const ParagraphStyle& style);
    // The whole text.
    Range fullRange() const { return {0, length_}; }

    void append(const AttributedString& other);
    void append(const std::string& text, const TextAttributes& attributes = {});
    AttributedString substring(const Range& range) const;

    // Attributes at a UTF-16 index; `effective` receives the run's range.
    TextAttributes attributesAt(size_t index, Range* effective = nullptr) const;
    // Runs covering the text in order, neighbours with equal attributes merged.
    const std::vector<Run>& runs() const { return runs_; }

    // Byte offset in string() of a UTF-16 index (clamped, never inside a character).
    size_t byteOffset(size_t utf16Index) const;

    bool operator==(const AttributedString&) const = default;

private:
    template <class F>
    void modify(const Range& range, F&& change);
    void normalize();

    std::string text_;
    size_t length_ = 0;
    std::vector<Run> runs_;
};

} // namespace gfx
