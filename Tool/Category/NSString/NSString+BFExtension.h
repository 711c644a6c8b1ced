#pragma once

#include <optional>
#include <string>

// Hashing, money texts, masking of personal data and simple input tests.
// Lengths and positions are counted in UTF-16 units as the platform does, and
// no operation ever cuts a character in two.
namespace ext {

// 32 lower-case hex digits of the MD5 of the UTF-8 bytes up to the first NUL.
std::string toMD5(const std::string& text);
// The text with its composed characters in reverse order.
std::string reverseString(const std::string& text);
// IPv4 text of the configured interface, else "error".
std::string getIPAddress();
// True for an empty text; a missing text answers false.
bool checkNullString(const std::optional<std::string>& text);
// A mainland mobile number (13x, 15x, 18x blocks), 11 digits, nothing else.
bool isValidateTelPhoneNum(const std::string& text);
// "1,234,567.89": two decimals, thousands commas, "-" for a negative amount.
// A text that is not a number, and an infinite or NaN value, give "0.00".
std::string doWithMoney(const std::string& text);
std::string doWithMoney(double value);
// Characters grouped by three from the right with ",".
std::string insertComma(const std::string& text);
// Characters 4 to 7 become "****"; shorter texts star what they have from the 4th on.
std::string showSecurePhone(const std::string& text);
// Every character but the first and the last becomes "*"; two characters: the second.
std::string hidenName(const std::string& text);
// Characters 7 to 14 become "********"; shorter texts star what they have from the 7th on.
std::string hidenIdCardNumber(const std::string& text);
// The text read as milliseconds since 1970, shown with labelString.
std::string qvmDateFormat(const std::string& text);
// The date written with the pattern; none for no date.
std::optional<std::string> stringWithDate(const std::optional<double>& date, const std::string& format);
// 15 to 18 characters; the characters themselves are not tested.
bool isIdCardNumberCorrect(const std::string& text);

// The platform's doubleValue: a leading decimal number, 0 when there is none.
double doubleValue(const std::string& text);

} // namespace ext
