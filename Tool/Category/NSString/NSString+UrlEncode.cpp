/*
 * Decodes percent escapes by collecting each run of consecutive escaped bytes and converting the
 * whole run at once, so a multi-byte character spread over several escapes stays intact. For UTF-8
 * the bytes are kept as they are and the whole result is checked once at the end. For GB18030 each
 * run is converted on its own, and a run that does not convert fails the whole call.
 */
#include "Tool/Category/NSString/NSString+UrlEncode.h"


#include "platform/foundation/Text.h"

namespace ext {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" not followed by two hex digits does not count as an escape and is copied as a literal
// character.
bool isEscape(const std::string& s, size_t i) {
    return s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0;
}

// Bytes of one run of escapes read in GB18030; none for a bad or cut sequence.
std::optional<std::string> fromGB18030(const std::string& bytes) {
    return fnd::text::convertCharset(bytes, "GB18030", "UTF-8");
}

} // namespace

std::optional<std::string> urlDecodeUsingEncoding(const std::string& text, StringEncoding encoding) {
    std::string out;
    std::string run; // consecutive escaped bytes
    // Must run before each literal character and once at the end, so decoded bytes keep their
    // place: in "a%E4%B8%ADb" the three bytes are flushed before "b".
    auto flush = [&]() -> bool {
        if (run.empty()) return true;
        if (encoding == StringEncoding::GB18030) {
            auto decoded = fromGB18030(run);
            if (!decoded) return false;
            out += *decoded;
        } else {
            out += run;
        }
        run.clear();
        return true;
    };
    for (size_t i = 0; i < text.size();) {
        if (isEscape(text, i)) {
            run += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 3;
            continue;
        }
        if (!flush()) return std::nullopt;
        out += text[i++];
    }
    if (!flush()) return std::nullopt;
    if (encoding == StringEncoding::UTF8 && !fnd::text::isValidUtf8(out)) return std::nullopt;
    return out;
}

} // namespace ext
