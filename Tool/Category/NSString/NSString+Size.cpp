/*
 * Measures the width of one text with the platform layout engine, bounding only the height. When
 * no font is given, the system font at kSystemFontSize is used.
 */
#include "Tool/Category/NSString/NSString+Size.h"

#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"

namespace ext {

double widthWithFont(const std::string& text, const std::optional<gfx::Font>& font, double height) {
    gfx::TextOptions options;
    options.font = font.value_or(gfx::Font::systemFont(kSystemFontSize));
    options.height = height;
    options.lineBreak = gfx::LineBreakMode::WordWrap;
    // The width is rounded up, so 40.3 becomes 41.
    return std::ceil(gfx::layoutText(text, options).size.width);
}

} // namespace ext
