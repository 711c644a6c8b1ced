/*
 * Builds colours from a hex number, hex text or 0–255 components, always through
 * flashColorWithRed. It also makes random colours from a per-thread generator.
 */
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"

#include <cctype>
#include <random>

namespace ext {

gfx::Color colorWithHEX(uint32_t hex) {
    // 0xF2F2F2 splits into 242, 242 and 242, each about 0.949 after the division.
    return flashColorWithRed((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 1.0);
}

gfx::Color defaultColor() { return colorWithHEX(0xF2F2F2); }

gfx::Color flashColorWithRed(unsigned red, unsigned green, unsigned blue, double alpha) {
    return gfx::Color(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

gfx::Color randomColor() {
    thread_local std::mt19937 engine{std::random_device{}()};
    // Dividing a 32-bit draw by 2^32 keeps each component at or above 0 and below 1.
    auto component = [] { return double(engine()) / 4294967296.0; };
    double r = component(), g = component(), b = component();
    return gfx::Color(r, g, b, 1.0);
}

std::optional<gfx::Color> hexChangeFloat(const std::string& hex) {
    if (hex.size() < 6) return std::nullopt;
    // All six digits are checked first, so each pair parsed by stoul is two full hex digits.
    // Characters after the sixth are ignored.
    for (size_t i = 0; i < 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(hex[i]))) return std::nullopt;
    auto pair = [&](size_t at) { return unsigned(std::stoul(hex.substr(at, 2), nullptr, 16)); };
    return flashColorWithRed(pair(0), pair(2), pair(4), 1.0);
}

} // namespace ext
