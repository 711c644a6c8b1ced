/*
 * String helpers: grouping by four units, byte-weighted lengths, clamped integer reading, case
 * mapping of the first character, trimming, hex dumps, two-decimal texts, lenient boolean reading
 * and phone masking. Steps that depend on characters go through fnd::text. Case mapping uses a
 * C.UTF-8 locale that is created once and kept for the life of the process.
 */
#include "Tool/Category/NSString/NSString+Help.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cwctype>
#include <locale.h>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"

namespace ext {

namespace {

// Case mapping of the whole Unicode range, whatever the process locale is.
char32_t mapCase(char32_t cp, bool upper) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8) {
        // Without that locale, only ASCII letters change case and everything else is returned as
        // it is.
        if (cp < 128) return static_cast<char32_t>(upper ? std::toupper(static_cast<int>(cp)) : std::tolower(static_cast<int>(cp)));
        return cp;
    }
    const auto wc = static_cast<wint_t>(cp);
    return static_cast<char32_t>(upper ? towupper_l(wc, utf8) : towlower_l(wc, utf8));
}

std::string mapFirst(const std::string& text, bool upper) {
    if (text.empty()) return text;
    size_t pos = 0;
    const char32_t first = fnd::text::decodeNext(text, pos);
    if (first == 0xFFFD) return text; // not a character we can map
    std::string out;
    fnd::text::appendUtf8(out, mapCase(first, upper));
    return out + text.substr(pos);
}

} // namespace

std::string changStringWith(const std::string& text) {
    const size_t length = fnd::text::utf16Length(text);
    std::string out;
    size_t at = 0;
    // Groups are four UTF-16 units: "1234567890" becomes "1234 5678 90".
    for (; at + 4 <= length; at += 4) {
        if (at > 0) out += ' ';
        out += fnd::text::substring(text, at, 4);
    }
    if (at < length) out += ' ' + fnd::text::suffixFrom(text, at);
    return out;
}

long convertToInt(const std::string& text) {
    long count = 0;
    // Each unit counts its nonzero bytes. 'a' counts 1, U+4E2D counts 2 and U+0100 counts 1.
    for (char16_t u : fnd::text::toUtf16(text)) count += ((u & 0xFF) != 0) + ((u >> 8) != 0);
    return count;
}

// Half the byte count, rounded up.
long getCharacterFormStr(const std::string& text) { return (convertToInt(text) + 1) / 2; }

int StringToInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stops just past INT_MAX + 1, so the value cannot overflow and -2147483648 stays exact.
        // "99999999999" clamps to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string lowercaseFirstCharacter(const std::string& text) { return mapFirst(text, false); }

std::string uppercaseFirstCharacter(const std::string& text) { return mapFirst(text, true); }

bool isEmpty(const std::string& text) { return fnd::text::trim(text).empty(); }

std::string md5HexDigest(const std::string& text) { return toMD5(text); }

std::string parseByte2HexString(const char* bytes) {
    std::string hex;
    if (bytes) {
        char pair[3];
        for (const char* p = bytes; *p; ++p) {
            std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(*p));
            hex += pair;
        }
    }
    fnd::logf("bytes 的16进制数为:%s", hex.c_str());
    return hex;
}

std::string parseByteArray2HexString(const char* bytes) { return parseByte2HexString(bytes); }

std::string filterTheForeAndAftWhitespaceAndLineBreaks(const std::string& text) {
    std::string out = fnd::text::trim(text);
    // After trimming the ends, CR and LF inside the text are removed as well.
    std::erase_if(out, [](char c) { return c == '\r' || c == '\n'; });
    return out;
}

std::string stringByFloat(double value) {
    const int length = std::snprintf(nullptr, 0, "%.2f", value);
    // One extra byte holds the terminator, and pop_back removes it afterwards.
    std::string out(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.2f", value);
    out.pop_back();
    return out;
}

long byteLenth(const std::string& text) {
    long length = 0;
    // Units from U+4E00 to U+9FA5 count two; every other unit counts one.
    for (char16_t u : fnd::text::toUtf16(text)) length += (u >= 0x4E00 && u <= 0x9FA5) ? 2 : 1;
    return length;
}

bool returnValidBOOLValue(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    // Only the exact string "true" counts; "1" or "TRUE" as strings give false.
    return value.is_string() && value.get<std::string>() == "true";
}

std::string encryptedTel(const std::string& text) {
    if (fnd::text::utf16Length(text) != 11) return text;
    // An 11-unit number keeps 3 units in front and 3 at the end: "13812345678" becomes
    // "138*****678".
    return fnd::text::prefix(text, 3) + "*****" + fnd::text::suffixFrom(text, 8);
}

} // namespace ext
