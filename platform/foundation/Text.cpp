/*
 * Provides UTF-8 string helpers whose positions are counted in UTF-16 code units, along with
 * grapheme, case, trim and charset conversions. decodeNext is the shared decoder: it turns each
 * malformed byte into one replacement character and advances by one, so every loop over it makes
 * progress. The index helpers walk the string from its start on each call, so their cost grows
 * linearly with the length. Grapheme boundaries come from Pango's cursor positions, computed over
 * each valid stretch, and charset conversion goes through iconv.
 */
#include "platform/foundation/Text.h"

#include <cerrno>
#include <iconv.h>

#include <algorithm>

#include <pango/pango.h>

namespace fnd::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Range {
    char32_t lo, hi;
};

// The table must be sorted and non-overlapping for the halving to work; both ends of a range count
// as inside.
template <size_t N>
bool inRanges(char32_t cp, const Range (&ranges)[N]) {
    // Ranges are sorted: binary search.
    size_t lo = 0, hi = N;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (cp < ranges[mid].lo)
            hi = mid;
        else if (cp > ranges[mid].hi)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

// Format characters (Cf).
const Range kFormat[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

const Range kWhite[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// C0 controls, DEL and C1 controls.
bool isControl(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

// Code points above the BMP need a surrogate pair; everything else, the replacement character
// included, takes one unit.
size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Byte offsets where clusters start, plus s.size(). The boundaries are the
// text engine's cursor positions (extended grapheme clusters and its script
// rules); an invalid byte is a cluster of its own.
std::vector<size_t> clusterStarts(std::string_view s) {
    std::vector<size_t> starts;
    std::vector<PangoLogAttr> attrs;
    for (size_t pos = 0; pos < s.size();) {
        const char* end = nullptr;
        // end is set to the first invalid byte, or to the string's end when the rest is valid.
        g_utf8_validate(s.data() + pos, static_cast<gssize>(s.size() - pos), &end);
        const size_t runEnd = static_cast<size_t>(end - s.data());
        // No valid byte at pos: that byte becomes a one-byte cluster and the scan moves on.
        if (runEnd == pos) {
            starts.push_back(pos++);
            continue;
        }
        const char* run = s.data() + pos;
        const int bytes = static_cast<int>(runEnd - pos);
        const auto chars = static_cast<int>(g_utf8_strlen(run, bytes));
        // Pango wants one attribute per character plus one for the end position.
        attrs.assign(size_t(chars) + 1, PangoLogAttr{});
        // "und" is the undetermined language tag, so no language-specific rules apply.
        pango_get_log_attrs(run, bytes, -1, pango_language_from_string("und"), attrs.data(), chars + 1);
        const char* at = run;
        // A function, not g_utf8_next_char: that macro reads a table of the
        // library, which a library loaded on first use cannot hand over.
        for (int i = 0; i < chars; ++i, at = g_utf8_find_next_char(at, run + bytes))
            if (i == 0 || attrs[size_t(i)].is_cursor_position) starts.push_back(static_cast<size_t>(at - s.data()));
        pos = runEnd;
    }
    // The sentinel lets cluster i span starts[i]..starts[i+1]. An empty string gives just {0},
    // hence zero graphemes.
    starts.push_back(s.size());
    return starts;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

char32_t decodeNext(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // Requires pos < s.size().
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len;
    char32_t cp;
    char32_t min;
    // The lead byte's high bits give the sequence length, and min is the smallest code point that
    // length may encode.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    // A sequence cut short by the string's end yields a replacement for the lead byte only.
    if (pos + len > s.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, values past the Unicode range and surrogates are rejected. For example, C0
    // 80 decodes to 0, which is below min 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    // Invalid code points are written as the replacement character rather than as malformed bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t utf16Length(std::string_view s) {
    size_t units = 0;
    for (size_t pos = 0; pos < s.size();) units += unitsOf(decodeNext(s, pos));
    return units;
}

// An index inside a surrogate pair rounds down to the pair's start. For "a😀", index 2 gives byte
// 1, and any index past the end gives s.size().
size_t byteOffset(std::string_view s, size_t index) {
    size_t pos = 0, units = 0;
    while (pos < s.size()) {
        if (units >= index) return pos;
        const size_t start = pos;
        const size_t w = unitsOf(decodeNext(s, pos));
        if (units + w > index) return start;
        units += w;
    }
    return s.size();
}

// Counts only characters that end at or before offset. For "a😀", offset 3 lies inside the emoji,
// so the result is 1.
size_t utf16Index(std::string_view s, size_t offset) {
    size_t pos = 0, units = 0;
    while (pos < s.size()) {
        const size_t w = unitsOf(decodeNext(s, pos));
        if (pos > offset) break;
        units += w;
    }
    return units;
}

size_t lastCharacterStart(std::string_view s) {
    size_t at = s.size();
    while (at > 0 && (static_cast<unsigned char>(s[at - 1]) & 0xC0) == 0x80) --at;
    return utf16Index(s, at > 0 ? at - 1 : 0);
}

std::string substring(std::string_view s, size_t location, size_t length) {
    const size_t begin = byteOffset(s, location);
    // Clamps the end so a huge length such as SIZE_MAX means up to the end instead of wrapping.
    const size_t endIndex = length > SIZE_MAX - location ? SIZE_MAX : location + length;
    const size_t end = byteOffset(s, endIndex);
    // Both ends round down to a character start, so location 0, length 1 on "😀" gives an empty
    // string.
    return end > begin ? std::string(s.substr(begin, end - begin)) : std::string();
}

std::string prefix(std::string_view s, size_t utf16Count) { return substring(s, 0, utf16Count); }

std::string suffixFrom(std::string_view s, size_t index) { return std::string(s.substr(byteOffset(s, index))); }

std::vector<std::string> graphemes(std::string_view s) {
    const auto starts = clusterStarts(s);
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < starts.size(); ++i) out.emplace_back(s.substr(starts[i], starts[i + 1] - starts[i]));
    return out;
}

size_t graphemeCount(std::string_view s) { return clusterStarts(s).size() - 1; }

std::string truncateGraphemes(std::string_view s, size_t maxUtf16) {
    const auto starts = clusterStarts(s);
    size_t units = 0, end = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const size_t w = utf16Length(s.substr(starts[i], starts[i + 1] - starts[i]));
        // Stops at the first cluster that does not fit, so a cluster is never split. A limit of 1
        // before an emoji gives "".
        if (units + w > maxUtf16) break;
        units += w;
        end = starts[i + 1];
    }
    return std::string(s.substr(0, end));
}

std::string removeControlAndFormat(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const size_t start = pos;
        const char32_t cp = decodeNext(s, pos);
        // No kFormat range starts below 0xAD, so lower code points skip the search. Kept
        // characters are copied as their original bytes, so a malformed byte passes through
        // unchanged.
        if (isControl(cp) || (cp >= 0xAD && inRanges(cp, kFormat))) continue;
        out.append(s.substr(start, pos - start));
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return compareIgnoreCase(a, b) == 0; }

// Only A–Z fold. Other bytes, multibyte UTF-8 included, compare as unsigned values, and when one
// string is a prefix of the other the shorter sorts first.
int compareIgnoreCase(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string toLowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

std::string toUpperASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

bool endsWith(std::string_view s, std::string_view x) {
    return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

std::string trim(std::string_view s) {
    size_t begin = 0;
    while (begin < s.size()) {
        size_t pos = begin;
        // Skips leading characters listed in kWhite one decoded character at a time; begin always
        // lands on a character start.
        if (!inRanges(decodeNext(s, pos), kWhite)) break;
        begin = pos;
    }
    size_t end = begin;
    for (size_t pos = begin; pos < s.size();) {
        // end follows the end of the last character not in kWhite, so all-whitespace input yields
        // "".
        if (!inRanges(decodeNext(s, pos), kWhite)) end = pos;
    }
    return std::string(s.substr(begin, end - begin));
}

bool isValidUtf8(std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
        const size_t start = pos;
        // Every replacement from decodeNext means bad input, except when the input itself holds
        // the three-byte encoding of kReplacement.
        if (decodeNext(s, pos) == kReplacement && !(pos - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (size_t pos = 0; pos < s.size();) {
        const char32_t cp = decodeNext(s, pos);
        // Supplementary code points split into a surrogate pair: U+1F600 becomes 0xD83D 0xDE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A high surrogate followed by a low one combines; any other surrogate unit becomes
        // kReplacement.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in(bytes);
    // Starts with twice the input plus 16 bytes; E2BIG doubles the buffer and conversion resumes
    // where it stopped.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // written is updated before the error check, so output already produced survives a resize.
        written = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false; // EILSEQ or EINVAL
        break;
    }
    // The descriptor is closed on both the success and failure paths.
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace fnd::text
