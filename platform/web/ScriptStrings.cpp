/*
 * Converts between UTF-8 std::string and the engine's UTF-16 strings with the foundation text
 * helpers. It reads the engine's characters as char16_t, which the size assertion permits.
 */
#include "platform/web/ScriptStrings.h"

#include "platform/foundation/Text.h"

namespace web {

static_assert(sizeof(JSChar) == sizeof(char16_t), "the engine's characters are UTF-16 units");

JSString::JSString(const std::string& utf8) {
    const std::u16string units = fnd::text::toUtf16(utf8);
    ref_ = JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
}

std::string fromJSString(JSStringRef text) {
    const auto* units = reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(text));
    // The length is counted in UTF-16 units, so a non-BMP character spans two.
    return fnd::text::fromUtf16(std::u16string_view(units, JSStringGetLength(text)));
}

} // namespace web
