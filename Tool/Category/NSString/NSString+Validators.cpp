/*
 * Each check is a regex test through the platform regex engine, sometimes after lower-casing ASCII
 * letters. isMobileNumber and isValidateName first check the length in UTF-16 units.
 */
#include "Tool/Category/NSString/NSString+Validators.h"

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

namespace ext {

namespace {

bool matches(const std::string& text, const char* pattern, unsigned options = fnd::Regex::None) {
    return fnd::Regex::matches(text, pattern, options);
}

} // namespace

bool isValidDecimalNumber(const std::string& text) {
    // The leading ^$ alternative lets an empty text pass. "0.5" and "-12.34" match; "01" and
    // "1.234" do not.
    return matches(text, R"(^$|^\-?([1-9]\d*|0)(\.\d{0,2})?$)");
}

bool validateNumber(const std::string& text) { return matches(text, "^[0-9]*$"); }

bool validatecharcate(const std::string& text) { return matches(text, "^[a-zA-Z]*$"); }

bool isMobileNumber(const std::string& text) {
    // A match with any one block is enough.
    static const char* const kBlocks[] = {
        R"(^1(3[0-9]|4[57]|5[0-35-9]|8[0-9]|70)\d{8}$)",
        R"((^1(3[4-9]|4[7]|5[0-27-9]|7[8]|8[2-478])\d{8}$)|(^1705\d{7}$))",
        R"((^1(3[0-2]|4[5]|5[56]|7[6]|8[56])\d{8}$)|(^1709\d{7}$))",
        R"((^1(33|53|77|8[019])\d{8}$)|(^1700\d{7}$))",
    };
    // Texts that are not 11 UTF-16 units long are rejected before any pattern is tried.
    if (fnd::text::utf16Length(text) != 11) return false;
    for (const char* pattern : kBlocks)
        if (matches(text, pattern)) return true;
    return false;
}

bool validateEmail(const std::string& text) {
    static const char* const kAddress =
        R"((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|)"
        R"("(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@)"
        R"((?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|)"
        R"([01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:)"
        R"((?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))";
    // Lower-casing first lets the lower-case-only pattern accept upper-case letters in either part
    // of the address.
    return matches(fnd::text::toLowerASCII(text), kAddress);
}

bool validateNick(const std::string& text) {
    // \w takes letters and digits of every script, as the platform's engine does.
    return matches(fnd::text::toLowerASCII(text), R"([\u4E00-\u9FA5\uF900-\uFA2D\w]+)", fnd::Regex::UnicodeClasses);
}

// Lower-casing does not change which texts match, because the class already accepts both cases.
bool validatePassW(const std::string& text) { return matches(fnd::text::toLowerASCII(text), "^[a-zA-Z0-9]{6,16}$"); }

bool isDate(const std::string& text) {
    // The last alternative handles 02-29: it matches years whose last two digits are a non-zero
    // multiple of 4, or century years from the listed pairs. For example, 2000-02-29 matches and
    // 1900-02-29 does not.
    return matches(text,
                   "(([0-9]{3}[1-9]|[0-9]{2}[1-9][0-9]{1}|[0-9]{1}[1-9][0-9]{2}|[1-9][0-9]{3})-"
                   "(((0[13578]|1[02])-(0[1-9]|[12][0-9]|3[01]))|((0[469]|11)-(0[1-9]|[12][0-9]|30))|"
                   "(02-(0[1-9]|[1][0-9]|2[0-8]))))|((([0-9]{2})(0[48]|[2468][048]|[13579][26])|"
                   "((0[48]|[2468][048]|[3579][26])00))-02-29)");
}

bool isValidChinese(const std::string& text) { return isValidateByRegex(text, "^[一-龥]+$"); }

bool isValidateByRegex(const std::string& text, const std::string& pattern) {
    return fnd::Regex::matches(text, pattern);
}

bool isValidateName(const std::string& text) {
    const std::u16string units = fnd::text::toUtf16(text);
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two, and
    // its surrogates fall outside the range anyway.
    if (units.size() < 2 || units.size() > 5) return false;
    for (char16_t u : units)
        if (u < 0x4E01 || u > 0x9FFE) return false;
    return true;
}

} // namespace ext
