#pragma once

#include <optional>
#include <string>

// Checks of what a text holds, and a few conversions of markup and escapes.
namespace ext {

// Every "<...>" removed (a "<" with no ">" after it stays), then each
// "&nbsp;" replaced by a blank.
std::string filterHTML(const std::string& html);
// Whole days from the second "yyyy-MM-dd" date to the first; none when
// either is not such a date.
std::optional<long> differencewithDate(const std::string& first, const std::string& second);
// Some character from U+0800 to U+FFFF (three bytes in UTF-8).
bool isContainChinese(const std::string& text);
bool isContainBlank(const std::string& text);
// "\u4f60" escapes (and the other escapes of a quoted property-list string)
// turned into characters; none when the escapes are malformed.
std::optional<std::string> makeUnicodeToString(const std::string& text);
// Whether the text holds one of the characters of `set`.
bool containsCharacterSet(const std::string& text, const std::string& set);
// Whether the text holds `part`; an empty part is never found.
bool containsaString(const std::string& text, const std::string& part);
// Other units at or above 128 count one each; blanks and the units below
// 128 count half, rounded up; 0 when there is nothing but blanks.
long wordsCount(const std::string& text);

} // namespace ext
