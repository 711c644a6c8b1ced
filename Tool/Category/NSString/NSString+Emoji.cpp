/*
 * Splits the text into grapheme clusters, converts each to UTF-16 and classifies it by its leading
 * units. stringContainsEmoji stops at the first match, and removeEmoji keeps the clusters
 * isRemovable rejects. The two tests cover different ranges, so keycaps and units from U+2700 to
 * U+27FF count as emoji but remain after removal.
 */
#include "Tool/Category/NSString/NSString+Emoji.h"

#include "platform/foundation/Text.h"

namespace ext {

namespace {

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

// The code point of a leading surrogate pair, or 0.
char32_t leadingPair(const std::u16string& units) {
    if (units.size() < 2 || !isHighSurrogate(units[0]) || units[1] < 0xDC00 || units[1] > 0xDFFF) return 0;
    // Standard surrogate decoding: D83D DE00 gives 0x1F600.
    return 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00);
}

bool inPictographBlock(char32_t cp) { return cp >= 0x1D000 && cp <= 0x1F77F; }

bool isEmojiCharacter(const std::u16string& units) {
    if (units.empty()) return false;
    const char16_t first = units[0];
    if (isHighSurrogate(first)) return inPictographBlock(leadingPair(units));
    // A multi-unit cluster that is not a surrogate pair counts only as a keycap.
    if (units.size() > 1) return units[1] == 0x20E3;
    return (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2B05 && first <= 0x2B07) ||
           (first >= 0x2934 && first <= 0x2935) || (first >= 0x3297 && first <= 0x3299) || first == 0x00A9 ||
           first == 0x00AE || first == 0x303D || first == 0x3030 || first == 0x2B55 || first == 0x2B1C ||
           first == 0x2B1B || first == 0x2B50;
}

bool isRemovable(const std::u16string& units) {
    if (units.empty()) return false;
    return (units[0] >= 0x2100 && units[0] <= 0x26FF) || inPictographBlock(leadingPair(units));
}

} // namespace

bool stringContainsEmoji(const std::string& text) {
    for (const auto& character : fnd::text::graphemes(text))
        if (isEmojiCharacter(fnd::text::toUtf16(character))) return true;
    return false;
}

std::string removeEmoji(const std::string& text) {
    std::string out;
    for (const auto& character : fnd::text::graphemes(text))
        if (!isRemovable(fnd::text::toUtf16(character))) out += character;
    return out;
}

} // namespace ext
