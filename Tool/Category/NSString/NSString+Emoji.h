#pragma once

#include <string>

// Emoji tests on composed characters (a base with its marks, a surrogate pair).
namespace ext {

// Whether some composed character is an emoji: a pair from U+1D000 to
// U+1F77F, a keycap (second unit U+20E3), or a single symbol unit (U+2100 to
// U+27FF, arrows, stars and the like).
bool stringContainsEmoji(const std::string& text);
// The text without the composed characters that start with a unit from
// U+2100 to U+26FF or are a pair from U+1D000 to U+1F77F.
std::string removeEmoji(const std::string& text);

} // namespace ext
