#pragma once

#include <string>

namespace gfx {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// A font as the platform names it ("PingFangSC-Medium", "Helvetica-Bold", the
// system font), resolved to the fixed fonts of the private font set:
// PingFangSC-* and the system font to WenQuanYi Micro Hei, Helvetica-* and
// Arial-* to DejaVu Sans. Sizes are points (device-independent units).
class Font {
public:
    Font();  // system font, 17 pt
    static Font systemFont(double size, FontWeight weight = FontWeight::Regular);
    static Font boldSystemFont(double size);
    // Names the font set does not know fall back to the system family with the
    // weight the name's suffix implies.
    static Font named(const std::string& name, double size);
    // Whether the name maps to a family of the font set (not a fallback).
    static bool isKnownName(const std::string& name);

    const std::string& fontName() const { return name_; }
    // The family actually drawn ("WenQuanYi Micro Hei", "DejaVu Sans").
    const std::string& family() const { return family_; }
    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool italic() const { return italic_; }
    bool isBold() const { return weight_ >= FontWeight::Semibold; }

    Font withSize(double size) const;
    Font withWeight(FontWeight weight) const;

    // Metrics from Pango, in points.
    double ascender() const;
    double descender() const;  // negative, below the baseline
    double lineHeight() const; // ascender - descender (+ leading)

    // Pango description text, e.g. "WenQuanYi Micro Hei Bold 15px".
    std::string description() const;

    bool operator==(const Font& o) const;

private:
    std::string name_;
    std::string family_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

} // namespace gfx
