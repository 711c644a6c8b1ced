#pragma once

#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

// How text is laid out in a box. A width or height of 0 means unbounded;
// maxLines 0 means no limit. Truncation puts "…" at the cut.
struct TextOptions {
    double width = 0;
    double height = 0;
    int maxLines = 0;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    TextAlignment alignment = TextAlignment::Left;
    // Defaults for runs that set no font or colour.
    Font font = Font::systemFont(17);
    Color color = Color::blackColor();
    // Drawing: lines that fit `height` are centred in it; cut ones start at its top.
    bool centreVertically = false;
};

struct TextMetrics {
    Size size;          // used width (widest line) and height of the lines, points
    int lineCount = 0;  // lines actually laid out (after maxLines)
    bool truncated = false;
    double firstBaseline = 0;  // from the top
};

// Pango layout with the fixed fonts; results are the same at every scale.
TextMetrics layoutText(const AttributedString& text, const TextOptions& options);
TextMetrics layoutText(const std::string& text, const TextOptions& options);

// Size of the text in the font within `width` (0: one line per paragraph).
Size measureText(const std::string& text, const Font& font, double width = 0, int maxLines = 0,
                 LineBreakMode lineBreak = LineBreakMode::WordWrap);
Size measureText(const AttributedString& text, const TextOptions& options);

// Loads the text stack (Pango, fontconfig's set, the system font's faces and
// shapers) by laying out a line, so that the first layout on another thread
// finds it ready. Any thread.
void loadTextStack();

} // namespace gfx
