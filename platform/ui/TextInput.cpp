#include "platform/ui/TextInput.h"

#include "platform/foundation/Text.h"

namespace ui::textinput {

std::string replace(const std::string& text, Range range, const std::string& with) {
    size_t len = fnd::text::utf16Length(text);
    size_t start = std::min(range.location, len);
    size_t end = std::min(start + range.length, len);
    size_t a = fnd::text::byteOffset(text, start);
    size_t b = fnd::text::byteOffset(text, end);
    if (b < a) b = a;
    return text.substr(0, a) + with + text.substr(b);
}

Range lastCharacterRange(const std::string& text) {
    auto parts = fnd::text::graphemes(text);
    if (parts.empty()) return {0, 0};
    size_t last = fnd::text::utf16Length(parts.back());
    size_t len = fnd::text::utf16Length(text);
    return {len - last, last};
}

Range endRange(const std::string& text) { return {fnd::text::utf16Length(text), 0}; }

std::string masked(const std::string& text) {
    std::string out;
    size_t n = fnd::text::graphemeCount(text);
    for (size_t i = 0; i < n; ++i) out += "\u2022";
    return out;
}

} // namespace ui::textinput
