/*
 * Converts the floating-point colour components to and from 8-bit integers, packed hex values and
 * "#RRGGBB[AA]" text, and compares colours within a tolerance. Every integer output goes through
 * one clamping and rounding helper.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gfx {

namespace {
unsigned to255(double v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }
} // namespace

Color Color::fromHex(uint32_t rgb, double alpha) {
    return fromRGB255((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

Color Color::fromRGB255(unsigned r, unsigned g, unsigned b, double alpha) {
    return Color(r / 255.0, g / 255.0, b / 255.0, alpha);
}

uint32_t Color::rgbHex() const { return to255(r_) << 16 | to255(g_) << 8 | to255(b_); }
uint32_t Color::argb32() const { return to255(a_) << 24 | rgbHex(); }

std::string Color::toString() const {
    char buf[16];
    // Alpha is compared after rounding, so 0.999 counts as opaque and prints only six digits.
    if (to255(a_) == 255)
        std::snprintf(buf, sizeof buf, "#%06X", rgbHex());
    else
        std::snprintf(buf, sizeof buf, "#%06X%02X", rgbHex(), to255(a_));
    return buf;
}

bool Color::near(const Color& o, double t) const {
    return std::fabs(r_ - o.r_) <= t && std::fabs(g_ - o.g_) <= t && std::fabs(b_ - o.b_) <= t &&
           std::fabs(a_ - o.a_) <= t;
}

} // namespace gfx
