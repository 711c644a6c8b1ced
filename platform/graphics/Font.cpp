/*
 * Resolves platform font names to one of two bundled families, with weight and slant read from the
 * name's suffix. It also builds the Pango description text and measures ascent and line height.
 * Measuring lays out an empty string on a fresh FontSet context under FontSet's mutex. Results are
 * cached per description string, so Font values that share family, weight, slant and size share
 * one measurement.
 */
#include "platform/graphics/Font.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>

#include <pango/pangocairo.h>

#include "platform/graphics/FontSet.h"

namespace gfx {

namespace {

const char* kCJKFamily = "WenQuanYi Micro Hei";
const char* kLatinFamily = "DejaVu Sans";
const char* kSystemName = ".SFUIText";

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct NameInfo {
    const char* family;
    bool known;
};

// Names outside both prefix lists still draw with the CJK family but report known = false, which
// is all isKnownName returns; the Latin family matches only "DejaVu Sans" exactly or the
// "DejaVuSans" prefix.
NameInfo familyFor(const std::string& name) {
    if (startsWith(name, "PingFang") || startsWith(name, ".SF") || startsWith(name, ".PingFang") ||
        name == "WenQuanYi Micro Hei")
        return {kCJKFamily, true};
    if (startsWith(name, "Helvetica") || startsWith(name, "Arial") || name == kLatinFamily ||
        startsWith(name, "DejaVuSans"))
        return {kLatinFamily, true};
    return {kCJKFamily, false};
}

// The weight the suffix of a PostScript-style name implies ("-Medium").
FontWeight weightFor(const std::string& name) {
    // The suffix is the text after the last dash, so "Helvetica-BoldOblique" gives "BoldOblique"
    // and Bold; a name without a dash or with an unlisted suffix is Regular.
    auto dash = name.rfind('-');
    std::string suffix = dash == std::string::npos ? "" : name.substr(dash + 1);
    static const std::pair<const char*, FontWeight> table[] = {
        {"Ultralight", FontWeight::UltraLight}, {"UltraLight", FontWeight::UltraLight},
        {"Thin", FontWeight::Thin},             {"Light", FontWeight::Light},
        {"Regular", FontWeight::Regular},       {"Medium", FontWeight::Medium},
        {"Semibold", FontWeight::Semibold},     {"SemiBold", FontWeight::Semibold},
        {"Bold", FontWeight::Bold},             {"BoldOblique", FontWeight::Bold},
        {"BoldItalic", FontWeight::Bold},       {"Heavy", FontWeight::Heavy},
        {"Black", FontWeight::Black},
    };
    for (auto& [s, w] : table)
        if (suffix == s) return w;
    return FontWeight::Regular;
}

struct Metrics {
    double ascent;
    double height;
};

Metrics metricsOf(const Font& font) {
    // The map is static and shared by all threads, so the lookup and the insert both stay inside
    // the lock; newContext takes the same recursive mutex again while it is held here.
    static std::map<std::string, Metrics> cache;
    std::lock_guard lock(FontSet::mutex());
    std::string key = font.description();
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    PangoContext* context = FontSet::newContext();
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* desc = FontSet::describe(font);
    pango_layout_set_font_description(layout, desc);
    // Empty text still produces one line, so the logical height is the font's line height and the
    // baseline is its ascent, both converted from Pango units.
    pango_layout_set_text(layout, "", 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    Metrics m{double(pango_layout_get_baseline(layout)) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
    pango_font_description_free(desc);
    g_object_unref(layout);
    g_object_unref(context);
    cache.emplace(key, m);
    return m;
}

} // namespace

// Size and weight come from the member defaults, 17 and Regular.
Font::Font() : name_(kSystemName), family_(kCJKFamily) {}

Font Font::systemFont(double size, FontWeight weight) {
    Font f;
    f.size_ = size;
    f.weight_ = weight;
    return f;
}

Font Font::boldSystemFont(double size) {
    Font f = systemFont(size, FontWeight::Bold);
    // Only the name changes; the family stays the CJK one from the default constructor.
    f.name_ = ".SFUIText-Bold";
    return f;
}

Font Font::named(const std::string& name, double size) {
    Font f;
    f.name_ = name;
    f.family_ = familyFor(name).family;
    f.size_ = size;
    f.weight_ = weightFor(name);
    // Slant comes only from the name, so "Helvetica-Oblique" is italic with Regular weight.
    f.italic_ = endsWith(name, "Oblique") || endsWith(name, "Italic");
    return f;
}

bool Font::isKnownName(const std::string& name) { return familyFor(name).known; }

Font Font::withSize(double size) const {
    Font f = *this;
    f.size_ = size;
    return f;
}

Font Font::withWeight(FontWeight weight) const {
    Font f = *this;
    f.weight_ = weight;
    return f;
}

double Font::ascender() const { return metricsOf(*this).ascent; }
double Font::descender() const {
    Metrics m = metricsOf(*this);
    // Negative whenever the line is taller than the ascent: ascent 14 and height 20 give -6, with
    // any leading included.
    return m.ascent - m.height;
}
double Font::lineHeight() const { return metricsOf(*this).height; }

std::string Font::description() const {
    char buf[32];
    // Weight is written as its enum index, so Bold at 15 gives "WenQuanYi Micro Hei w6 15px". This
    // string is the metrics cache key.
    std::snprintf(buf, sizeof buf, " w%d%s %gpx", static_cast<int>(weight_), italic_ ? " italic" : "", size_);
    return family_ + buf;
}

// The name takes part in the comparison, so two fonts that draw identically but carry different
// names are unequal.
bool Font::operator==(const Font& o) const {
    return std::tie(name_, family_, size_, weight_, italic_) ==
           std::tie(o.name_, o.family_, o.size_, o.weight_, o.italic_);
}

} // namespace gfx
