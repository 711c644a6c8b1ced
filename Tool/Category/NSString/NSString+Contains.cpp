/*
 * Text checks and conversions: stripping tags, counting days between day texts, detecting wide
 * characters, blanks or substrings, weighted word counts and decoding backslash escapes.
 * makeUnicodeToString rewrites the text into the body of an old-style property-list string, runs
 * readQuotedBody over its UTF-16 units and converts the result back to UTF-8. The day arithmetic
 * parses with fnd::Date and the fixed pattern "yyyy-MM-dd".
 */
#include "Tool/Category/NSString/NSString+Contains.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Text.h"

namespace ext {

namespace {

constexpr const char* kDayPattern = "yyyy-MM-dd";

std::optional<double> parseDay(const std::string& text) {
    // The pattern ends in a blank; like the platform's parser we let it be absent.
    std::string day = text;
    // Only one trailing blank is dropped; two blanks still fail to parse.
    if (!day.empty() && day.back() == ' ') day.pop_back();
    return fnd::Date::parse(day, kDayPattern);
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that contains `from` is not
    // scanned again. Replacing "a" with "aa" in "a" gives "aa".
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The body of an old-style property-list string (without its quotes): the
// escapes of that format, "\U" followed by up to four hex digits a UTF-16 unit.
std::optional<std::u16string> readQuotedBody(const std::u16string& in) {
    std::u16string out;
    for (size_t i = 0; i < in.size(); ++i) {
        char16_t c = in[i];
        if (c == u'"') return std::nullopt; // an unescaped quote would end the string early
        if (c != u'\\') {
            out += c;
            continue;
        }
        // A backslash at the very end has nothing to escape, so the body is rejected.
        if (++i == in.size()) return std::nullopt;
        c = in[i];
        switch (c) {
        case u'a': out += u'\a'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'v': out += u'\v'; break;
        case u'U': {
            unsigned value = 0;
            size_t digits = 0;
            // Reads up to four hex digits: "\U4f60" gives unit 0x4F60. A "\U" with no digits after
            // it gives unit 0.
            while (digits < 4 && i + 1 < in.size() && hexValue(in[i + 1]) >= 0) {
                value = value * 16 + static_cast<unsigned>(hexValue(in[++i]));
                ++digits;
            }
            out += static_cast<char16_t>(value);
            break;
        }
        default:
            if (c >= u'0' && c <= u'7') {
                unsigned value = static_cast<unsigned>(c - u'0');
                // An octal escape has up to three digits and is masked to a byte: "\101" gives
                // 0x41.
                for (int n = 0; n < 2 && i + 1 < in.size() && in[i + 1] >= u'0' && in[i + 1] <= u'7'; ++n)
                    value = value * 8 + static_cast<unsigned>(in[++i] - u'0');
                out += static_cast<char16_t>(value & 0xFF);
            } else {
                out += c; // \" \\ \' and any other character stand for themselves
            }
        }
    }
    return out;
}

bool isBlankUnit(char16_t u) {
    return u == u' ' || u == u'\t' || u == 0x00A0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x202F ||
           u == 0x205F || u == 0x3000;
}

} // namespace

std::string filterHTML(const std::string& html) {
    std::string out = html;
    size_t from = 0;
    while ((from = out.find('<', from)) != std::string::npos) {
        const size_t to = out.find('>', from);
        if (to == std::string::npos) break;
        // Removes everything from '<' to the next '>'. The search restarts at the same position,
        // so "<b><i>x" becomes "x".
        out.erase(from, to - from + 1);
    }
    replaceAll(out, "&nbsp;", " ");
    return out;
}

std::optional<long> differencewithDate(const std::string& first, const std::string& second) {
    const auto a = parseDay(first);
    const auto b = parseDay(second);
    if (!a || !b) return std::nullopt;
    // The arguments are swapped so the count runs from the second date to the first.
    return fnd::Date::daysBetween(*b, *a);
}

bool isContainChinese(const std::string& text) {
    // A valid three-byte sequence is exactly U+0800 to U+FFFF.
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        // pos moves forward by the number of bytes decodeNext consumed for one character.
        fnd::text::decodeNext(text, pos);
        if (pos - start == 3) return true;
    }
    return false;
}

bool isContainBlank(const std::string& text) { return text.find(' ') != std::string::npos; }

std::optional<std::string> makeUnicodeToString(const std::string& text) {
    std::string escaped = text;
    replaceAll(escaped, "\\u", "\\U");
    replaceAll(escaped, "\"", "\\\"");
    const auto body = readQuotedBody(fnd::text::toUtf16(escaped));
    if (!body) return std::nullopt;
    std::string out = fnd::text::fromUtf16(*body);
    // The four characters backslash, r, backslash, n left in the decoded text become one newline.
    replaceAll(out, "\\r\\n", "\n");
    return out;
}

bool containsCharacterSet(const std::string& text, const std::string& set) {
    for (size_t pos = 0; pos < set.size();) {
        const size_t start = pos;
        fnd::text::decodeNext(set, pos);
        // Each UTF-8 sequence of the set is searched for as a whole, so a multibyte character
        // matches only in full.
        if (text.find(set.substr(start, pos - start)) != std::string::npos) return true;
    }
    return false;
}

bool containsaString(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

long wordsCount(const std::string& text) {
    long blanks = 0, ascii = 0, wide = 0;
    for (char16_t u : fnd::text::toUtf16(text)) {
        if (isBlankUnit(u))
            ++blanks;
        else if (u < 128)
            ++ascii;
        else
            ++wide;
    }
    if (ascii + wide == 0) return 0;
    // For "ab 中": ascii is 2, blanks 1 and wide 1, so the count is 1 + (2 + 1 + 1) / 2 = 3.
    return wide + (ascii + blanks + 1) / 2;
}

} // namespace ext
