#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text measured and cut the way the platform counts characters: in
// UTF-16 code units. No cut ever splits a character. Invalid UTF-8 bytes count
// as one unit each (as U+FFFD) and are kept as they are.
namespace fnd::text {

// Length in UTF-16 units ("中" → 1, "😀" → 2).
size_t utf16Length(std::string_view s);
// Byte offset of a UTF-16 index; an index inside a surrogate pair moves back to
// the pair's start; past the end → s.size().
size_t byteOffset(std::string_view s, size_t utf16Index);
// UTF-16 index of a byte offset; an offset inside a UTF-8 sequence moves back.
size_t utf16Index(std::string_view s, size_t byteOffset);
// UTF-16 index where the last character begins (0 for no text).
size_t lastCharacterStart(std::string_view s);
// The UTF-16 range [from, to) as a {location, length} range of type R; empty
// where `to` is not past `from`.
template <typename R>
constexpr R utf16Range(size_t from, size_t to) {
    return R{from, to > from ? to - from : 0};
}

// The characters in [location, location + length) in UTF-16 units. Both ends
// move back to a character boundary, so a half surrogate pair is left out at
// the end and included whole at the start.
std::string substring(std::string_view s, size_t location, size_t length);
std::string prefix(std::string_view s, size_t utf16Count);   // substring(s, 0, n)
std::string suffixFrom(std::string_view s, size_t utf16Index);

// Grapheme clusters (what the user sees as one character), as the text
// engine segments them: combining marks, vowel signs of Indic and Southeast
// Asian scripts, emoji with modifiers, ZWJ sequences, flags, keycaps, Hangul.
std::vector<std::string> graphemes(std::string_view s);
size_t graphemeCount(std::string_view s);
// The longest prefix of whole graphemes whose UTF-16 length is <= maxUtf16
// (for maximum lengths: never leaves half an emoji or a bare base letter).
std::string truncateGraphemes(std::string_view s, size_t maxUtf16);

// Removes Unicode categories Cc (controls) and Cf (format: zero-width
// characters, direction marks, BOM, ...).
std::string removeControlAndFormat(std::string_view s);

// ASCII-only case folding; other bytes compare as they are.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
int compareIgnoreCase(std::string_view a, std::string_view b);
std::string toLowerASCII(std::string_view s);
std::string toUpperASCII(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// Trims white space and newlines, Unicode spaces included (U+00A0, U+3000, ...).
std::string trim(std::string_view s);

bool isValidUtf8(std::string_view s);
std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s); // lone surrogates become U+FFFD
// Decodes one code point at `pos` (advancing it); invalid bytes give U+FFFD
// and advance by one.
char32_t decodeNext(std::string_view s, size_t& pos);
void appendUtf8(std::string& out, char32_t cp);
// Bytes converted between character sets (iconv names: "UTF-8", "GB18030",
// "ISO-8859-1"); none for an unknown set or an invalid or truncated sequence.
std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to);

} // namespace fnd::text
