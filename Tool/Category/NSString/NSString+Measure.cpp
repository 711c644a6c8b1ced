/*
 * Measures text by laying it out word-wrapped with the platform layout engine. All three measuring
 * calls share one helper that fills in the font and bounds. The file also reverses text by code
 * point.
 */
#include "Tool/Category/NSString/NSString+Measure.h"

#include <cmath>

#include "Tool/Category/NSString/NSString+Size.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"

namespace ext {

namespace {

gfx::Size measure(const std::string& text, const std::optional<gfx::Font>& font, double width, double height) {
    gfx::TextOptions options;
    options.font = font.value_or(gfx::Font::systemFont(kSystemFontSize));
    options.width = width;
    options.height = height;
    options.lineBreak = gfx::LineBreakMode::WordWrap;
    const gfx::Size size = gfx::layoutText(text, options).size;
    return {std::ceil(size.width), std::ceil(size.height)};
}

} // namespace

double heightWithFont(const std::string& text, const std::optional<gfx::Font>& font, double width) {
    return measure(text, font, width, 0).height;
}

gfx::Size sizeWithFontConstrainedToWidth(const std::string& text, const std::optional<gfx::Font>& font, double width) {
    return measure(text, font, width, 0);
}

gfx::Size sizeWithFontConstrainedToHeight(const std::string& text, const std::optional<gfx::Font>& font,
                                          double height) {
    return measure(text, font, 0, height);
}

std::string reverseUTF16String(const std::string& text) {
    std::u32string points;
    // decodeNext moves pos past one whole code point, so a multi-byte character becomes one
    // element and its bytes stay together when the order is reversed.
    for (size_t pos = 0; pos < text.size();) points += fnd::text::decodeNext(text, pos);
    std::string out;
    out.reserve(text.size());
    // Code points are re-encoded from last to first: "aé" becomes "éa", and the two bytes of é
    // stay in their order.
    for (auto it = points.rbegin(); it != points.rend(); ++it) fnd::text::appendUtf8(out, *it);
    return out;
}

} // namespace ext
