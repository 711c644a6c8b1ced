#pragma once

#include <cstdint>
#include <string>

namespace gfx {

// Straight (not premultiplied) RGBA, components from 0 to 1.
class Color {
public:
    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1.0) : r_(r), g_(g), b_(b), a_(a) {}

    // 0xRRGGBB; bits above 23 are ignored.
    static Color fromHex(uint32_t rgb, double alpha = 1.0);
    // Components 0-255.
    static Color fromRGB255(unsigned r, unsigned g, unsigned b, double alpha = 1.0);
    static Color withWhite(double w, double alpha = 1.0) { return Color(w, w, w, alpha); }

    static Color clearColor() { return Color(0, 0, 0, 0); }
    static Color blackColor() { return Color(0, 0, 0, 1); }
    static Color whiteColor() { return Color(1, 1, 1, 1); }
    static Color grayColor() { return Color(0.5, 0.5, 0.5, 1); }
    static Color lightGrayColor() { return Color(2.0 / 3, 2.0 / 3, 2.0 / 3, 1); }
    static Color darkGrayColor() { return Color(1.0 / 3, 1.0 / 3, 1.0 / 3, 1); }
    static Color redColor() { return Color(1, 0, 0, 1); }
    static Color greenColor() { return Color(0, 1, 0, 1); }
    static Color blueColor() { return Color(0, 0, 1, 1); }
    static Color yellowColor() { return Color(1, 1, 0, 1); }
    static Color orangeColor() { return Color(1, 0.5, 0, 1); }

    double red() const { return r_; }
    double green() const { return g_; }
    double blue() const { return b_; }
    double alpha() const { return a_; }

    Color withAlpha(double alpha) const { return Color(r_, g_, b_, alpha); }
    bool isClear() const { return a_ <= 0; }

    // 0xRRGGBB rounded from the components, alpha dropped.
    uint32_t rgbHex() const;
    // 0xAARRGGBB rounded.
    uint32_t argb32() const;
    // "#RRGGBB" or "#RRGGBBAA" when not opaque.
    std::string toString() const;

    // Exact compare of the components.
    bool operator==(const Color&) const = default;
    // Equal within half a step of 8-bit output.
    bool near(const Color& o, double tolerance = 0.5 / 255) const;

private:
    double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
};

} // namespace gfx
