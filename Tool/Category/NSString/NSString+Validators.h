#pragma once

#include <string>

// Whole-text checks of input against fixed patterns.
namespace ext {

// Empty, or a decimal with an optional minus, no leading zeros, at most two decimals.
bool isValidDecimalNumber(const std::string& text);
// Only ASCII digits (or nothing).
bool validateNumber(const std::string& text);
// Only ASCII letters (or nothing).
bool validatecharcate(const std::string& text);
// 11 characters in one of the carriers' number blocks (14x and 17x included).
bool isMobileNumber(const std::string& text);
// The general RFC 5322 address form, letter case ignored.
bool validateEmail(const std::string& text);
// CJK ideographs, letters, digits and "_" in any script; at least one.
bool validateNick(const std::string& text);
// 6 to 16 ASCII letters and digits.
bool validatePassW(const std::string& text);
// A yyyy-MM-dd date that exists (year 0000 excluded).
bool isDate(const std::string& text);
// Only characters from 一 to 龥; at least one.
bool isValidChinese(const std::string& text);
// The whole text matches the pattern.
bool isValidateByRegex(const std::string& text, const std::string& pattern);
// 2 to 5 characters, each from U+4E01 to U+9FFE.
bool isValidateName(const std::string& text);

} // namespace ext
