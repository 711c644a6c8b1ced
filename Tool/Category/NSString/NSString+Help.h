#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

// Small text conversions: grouping, counting, case, trimming, masking.
// Characters are counted in UTF-16 units and never cut in two.
namespace ext {

// Groups of four characters joined by a blank; a shorter last group follows
// after a blank too ("123" gives " 123").
std::string changStringWith(const std::string& text);
// Non-zero bytes of the text's UTF-16 form (a Latin letter 1, most CJK 2).
long convertToInt(const std::string& text);
// Half that count, rounded up.
long getCharacterFormStr(const std::string& text);
// Leading blanks, a sign and digits read as a 32-bit integer (clamped); 0 when none.
int StringToInt(const std::string& text);
// The first character in lower or upper case, the rest unchanged.
std::string lowercaseFirstCharacter(const std::string& text);
std::string uppercaseFirstCharacter(const std::string& text);
// Nothing but blanks and line breaks.
bool isEmpty(const std::string& text);
// 32 lower-case hex digits of the MD5 of the UTF-8 bytes.
std::string md5HexDigest(const std::string& text);
// Each byte before the first zero byte as two lower-case hex digits; the
// result also goes to the debug log.
std::string parseByte2HexString(const char* bytes);
std::string parseByteArray2HexString(const char* bytes);
// Trimmed at both ends, then every CR and LF removed.
std::string filterTheForeAndAftWhitespaceAndLineBreaks(const std::string& text);
// "%.2f".
std::string stringByFloat(double value);
// Length with each character from U+4E00 to U+9FA5 counted twice.
long byteLenth(const std::string& text);
// A boolean or a number by its truth; any other value only as the text "true".
bool returnValidBOOLValue(const nlohmann::json& value);
// An 11-character text with characters 4 to 8 starred; other texts unchanged.
std::string encryptedTel(const std::string& text);

} // namespace ext
