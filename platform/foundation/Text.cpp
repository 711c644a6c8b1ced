#include "platform/foundation/Text.h"

#include <cerrno>
#include <iconv.h>

#include <algorithm>

namespace fnd::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Range {
    char32_t lo, hi;
};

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

// Combining marks and other grapheme extenders (Mn, Me, variation selectors,
// emoji modifiers, tags, ZWNJ).
const Range kExtend[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x0900, 0x0902}, {0x093A, 0x093A}, {0x093C, 0x093C}, {0x0941, 0x0948},
    {0x094D, 0x094D}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0981}, {0x09BC, 0x09BC},
    {0x09C1, 0x09C4}, {0x09CD, 0x09CD}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200C, 0x200C}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFF9E, 0xFF9F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// Spacing marks of the common Indic scripts and Thai.
const Range kSpacingMark[] = {
    {0x0903, 0x0903}, {0x093B, 0x093B}, {0x093E, 0x0940}, {0x0949, 0x094C}, {0x094E, 0x094F},
    {0x0982, 0x0983}, {0x09BF, 0x09C0}, {0x09C7, 0x09C8}, {0x09CB, 0x09CC}, {0x0E33, 0x0E33},
    {0x0EB3, 0x0EB3},
};

// Format characters (Cf).
const Range kFormat[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E},
    {0x2060, 0x2064}, {0x2066, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

// Characters that begin a cluster with what follows (prepended concatenation marks).
const Range kPrepend[] = {
    {0x0600, 0x0605}, {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
};

const Range kPictographic[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122},
    {0x2139, 0x2139}, {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328},
    {0x2388, 0x2388}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x24C2, 0x24C2},
    {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x27BF},
    {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55},
    {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299}, {0x1F000, 0x1F1E5},
    {0x1F200, 0x1F3FA}, {0x1F400, 0x1FAFF}, {0x1FC00, 0x1FFFD},
};

const Range kWhite[] = {
    {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

bool isControl(char32_t cp) { return cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F); }

enum class Prop { Other, CR, LF, Control, Extend, ZWJ, RI, Prepend, SpacingMark, L, V, T, LV, LVT, Pict };

Prop property(char32_t cp) {
    if (cp == '\r') return Prop::CR;
    if (cp == '\n') return Prop::LF;
    if (cp == 0x200D) return Prop::ZWJ;
    if (isControl(cp) || cp == 0x2028 || cp == 0x2029) return Prop::Control;
    if (cp < 0x0300) return cp == 0xA9 || cp == 0xAE ? Prop::Pict : cp == 0xAD ? Prop::Control : Prop::Other;
    if (inRanges(cp, kExtend)) return Prop::Extend;
    if (cp >= 0x1F1E6 && cp <= 0x1F1FF) return Prop::RI;
    if (inRanges(cp, kPrepend)) return Prop::Prepend;
    if (inRanges(cp, kFormat)) return Prop::Control;
    if (inRanges(cp, kSpacingMark)) return Prop::SpacingMark;
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0xA960 && cp <= 0xA97C)) return Prop::L;
    if ((cp >= 0x1160 && cp <= 0x11A7) || (cp >= 0xD7B0 && cp <= 0xD7C6)) return Prop::V;
    if ((cp >= 0x11A8 && cp <= 0x11FF) || (cp >= 0xD7CB && cp <= 0xD7FB)) return Prop::T;
    if (cp >= 0xAC00 && cp <= 0xD7A3) return (cp - 0xAC00) % 28 == 0 ? Prop::LV : Prop::LVT;
    if (inRanges(cp, kPictographic)) return Prop::Pict;
    return Prop::Other;
}

// Extended grapheme cluster boundaries (UAX #29) over the properties above.
struct Segmenter {
    Prop prev = Prop::Other;
    bool first = true;
    size_t riRun = 0;          // regional indicators in a row
    bool pictThenExtend = false; // Pict Extend* seen
    bool pictZwj = false;        // Pict Extend* ZWJ seen

    // True when a cluster boundary falls before a character of property p.
    bool breakBefore(Prop p) {
        bool brk;
        if (first)
            brk = true;
        else if (prev == Prop::CR && p == Prop::LF)
            brk = false;
        else if (prev == Prop::CR || prev == Prop::LF || prev == Prop::Control)
            brk = true;
        else if (p == Prop::CR || p == Prop::LF || p == Prop::Control)
            brk = true;
        else if (prev == Prop::L && (p == Prop::L || p == Prop::V || p == Prop::LV || p == Prop::LVT))
            brk = false;
        else if ((prev == Prop::LV || prev == Prop::V) && (p == Prop::V || p == Prop::T))
            brk = false;
        else if ((prev == Prop::LVT || prev == Prop::T) && p == Prop::T)
            brk = false;
        else if (p == Prop::Extend || p == Prop::ZWJ || p == Prop::SpacingMark)
            brk = false;
        else if (prev == Prop::Prepend)
            brk = false;
        else if (prev == Prop::ZWJ && p == Prop::Pict && pictZwj)
            brk = false;
        else if (prev == Prop::RI && p == Prop::RI)
            brk = riRun % 2 == 0;
        else
            brk = true;

        // Track the state for the next character.
        riRun = p == Prop::RI ? (brk ? 1 : riRun + 1) : 0;
        if (p == Prop::Pict) {
            pictThenExtend = true;
            pictZwj = false;
        } else if (p == Prop::Extend && pictThenExtend && !pictZwj) {
        } else if (p == Prop::ZWJ && pictThenExtend && !pictZwj) {
            pictZwj = true;
        } else {
            pictThenExtend = pictZwj = false;
        }
        prev = p;
        first = false;
        return brk;
    }
};

size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Byte offsets where clusters start, plus s.size().
std::vector<size_t> clusterStarts(std::string_view s) {
    std::vector<size_t> starts;
    Segmenter seg;
    for (size_t pos = 0; pos < s.size();) {
        const size_t start = pos;
        if (seg.breakBefore(property(decodeNext(s, pos)))) starts.push_back(start);
    }
    starts.push_back(s.size());
    return starts;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

char32_t decodeNext(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    size_t len;
    char32_t cp;
    char32_t min;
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
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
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
    const size_t endIndex = length > SIZE_MAX - location ? SIZE_MAX : location + length;
    const size_t end = byteOffset(s, endIndex);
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
        if (isControl(cp) || (cp >= 0xAD && inRanges(cp, kFormat))) continue;
        out.append(s.substr(start, pos - start));
    }
    return out;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) { return compareIgnoreCase(a, b) == 0; }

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
        if (!inRanges(decodeNext(s, pos), kWhite)) break;
        begin = pos;
    }
    size_t end = begin;
    for (size_t pos = begin; pos < s.size();) {
        if (!inRanges(decodeNext(s, pos), kWhite)) end = pos;
    }
    return std::string(s.substr(begin, end - begin));
}

bool isValidUtf8(std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
        const size_t start = pos;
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
    std::string out(bytes.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    size_t written = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + written;
        size_t outLeft = out.size() - written;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        written = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        ok = false; // EILSEQ or EINVAL
        break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace fnd::text
