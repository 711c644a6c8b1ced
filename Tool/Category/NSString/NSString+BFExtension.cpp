/*
 * String helpers for hashing, reversing, number reading, money texts, masking of personal data and
 * simple checks. Anything that depends on characters goes through fnd::text, using UTF-16 lengths,
 * prefixes and grapheme lists, so masks and reversals keep characters whole. doWithMoney parses
 * with doubleValue, and insertComma groups the whole part. qvmDateFormat and stringWithDate hand
 * their work to the date helpers.
 */
#include "Tool/Category/NSString/NSString+BFExtension.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <vector>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "platform/device/Crypto.h"
#include "platform/device/Device.h"
#include "platform/foundation/Text.h"

namespace ext {

namespace {

std::string stars(size_t count) { return std::string(count, '*'); }

// Keeps the first `keep` UTF-16 units and stars the `count` after them: a
// fixed mask when the text reaches past the range, else one star per
// character that is there. Never splits a character.
std::string maskRange(const std::string& text, size_t keep, size_t count) {
    const size_t length = fnd::text::utf16Length(text);
    // A text no longer than the kept part is returned unmasked; "138" stays "138".
    if (length <= keep) return text;
    const std::string head = fnd::text::prefix(text, keep);
    // "13812345678" with keep 3 and count 4 becomes "138****5678". A shorter text such as "13812"
    // becomes "138**".
    if (length >= keep + count)
        return head + stars(count) + fnd::text::suffixFrom(text, keep + count);
    return head + stars(fnd::text::graphemeCount(text.substr(head.size())));
}

} // namespace

std::string toMD5(const std::string& text) {
    // The hash stops at the first NUL. When the text has none, find returns npos and substr takes
    // the whole text.
    return dev::crypto::md5Hex(std::string_view(text).substr(0, text.find('\0')));
}

std::string reverseString(const std::string& text) {
    // ASCII (the device id and version of every request's check code): a
    // character a byte but for CR LF, without the segmentation tables, whose
    // first use costs more than a launch's requests.
    if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; })) {
        std::string out(text.rbegin(), text.rend());
        // Reversing bytes turns CR LF into LF CR. The swap restores the pair, and the extra ++i
        // stops the loop from looking at it again. "a\r\nb" becomes "b\r\na".
        for (size_t i = 0; i + 1 < out.size(); ++i)
            if (out[i] == '\n' && out[i + 1] == '\r') {
                std::swap(out[i], out[i + 1]);
                ++i;
            }
        return out;
    }
    // A non-ASCII text is reversed by grapheme clusters, so a base keeps its combining marks.
    const auto chars = fnd::text::graphemes(text);
    std::string out;
    out.reserve(text.size());
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    return out;
}

std::string getIPAddress() { return dev::Device::current()->ipAddress(); }

// Only a text that is present and empty gives true.
bool checkNullString(const std::optional<std::string>& text) { return text && text->empty(); }

bool isValidateTelPhoneNum(const std::string& text) {
    static const std::regex kPatterns[] = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[2378])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|8[019])[0-9]|349)\d{7}$)"),
    };
    // The patterns are ASCII; a longer text can never match.
    if (text.size() != 11) return false;
    for (const auto& re : kPatterns)
        if (std::regex_match(text, re)) return true;
    return false;
}

double doubleValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Without digits the result is 0, as for "abc", "-" or ".". "1e" gives 1 because an exponent
    // is taken only when digits follow it.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
            // "2.5e3x" passes "2.5e3" to strtod, which gives 2500.
            i = j;
        }
    }
    // Only the decimal syntax above reaches strtod (no "inf", "nan" or hex).
    return std::strtod(text.substr(start, i - start).c_str(), nullptr);
}

std::string doWithMoney(const std::string& text) { return doWithMoney(doubleValue(text)); }

std::string doWithMoney(double value) {
    if (!std::isfinite(value)) return "0.00";
    const int n = std::snprintf(nullptr, 0, "%.2f", std::fabs(value));
    std::string printed(static_cast<size_t>(n), '\0');
    // The first snprintf measures the text. This call writes it, with the terminator going into
    // the slot std::string keeps after its last character.
    std::snprintf(printed.data(), printed.size() + 1, "%.2f", std::fabs(value));
    const size_t dot = printed.find('.');
    if (dot == std::string::npos) return "0.00";
    const std::string whole = insertComma(printed.substr(0, dot));
    // The sign is added after grouping: -1234567.891 prints as "1234567.89", becomes
    // "1,234,567.89" and then "-1,234,567.89".
    return (value < 0 ? "-" : "") + whole + "." + printed.substr(dot + 1);
}

std::string insertComma(const std::string& text) {
    const auto chars = fnd::text::graphemes(text);
    std::string out;
    for (size_t i = 0; i < chars.size(); ++i) {
        // A comma goes before character i when the count still to come is a multiple of three.
        // Seven characters get commas before i=1 and i=4, giving "1,234,567".
        if (i > 0 && (chars.size() - i) % 3 == 0) out += ',';
        out += chars[i];
    }
    return out;
}

std::string showSecurePhone(const std::string& text) { return maskRange(text, 3, 4); }

std::string hidenName(const std::string& text) {
    const auto chars = fnd::text::graphemes(text);
    if (chars.size() < 2) return text;
    // Two characters keep only the first: "AB" becomes "A*".
    if (chars.size() == 2) return chars[0] + "*";
    return chars.front() + stars(chars.size() - 2) + chars.back();
}

std::string hidenIdCardNumber(const std::string& text) { return maskRange(text, 6, 8); }

// Milliseconds become seconds, so "1700000000000" is labelled as 1700000000.
std::string qvmDateFormat(const std::string& text) { return labelString(doubleValue(text) / 1000.0); }

std::optional<std::string> stringWithDate(const std::optional<double>& date, const std::string& format) {
    if (!date) return std::nullopt;
    return formatDate(*date, format);
}

bool isIdCardNumberCorrect(const std::string& text) {
    const size_t length = fnd::text::utf16Length(text);
    // Counts UTF-16 units, so a character outside the BMP counts two.
    return length >= 15 && length <= 18;
}

} // namespace ext
