/*
 * Holds the process-wide Pango font map, built once from an in-memory fontconfig configuration.
 * That configuration lists two font directories and aliases platform family names to the two
 * bundled families. It also has a rule that synthetically emboldens a face when the requested
 * weight is above medium but the face found is at most medium. newContext gives every Pango
 * context the same unhinted, unrounded rendering options. describe turns a Font into an
 * absolute-size Pango description. Callers share one recursive mutex around font map use; the map
 * is created on the first call to fontMap.
 */
#include "platform/graphics/FontSet.h"

#include <cmath>
#include <string>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/graphics/Font.h"

namespace gfx {

namespace {

// Only the two bundled families exist for layout; the platform's font names
// are mapped to them in Font, the aliases here catch names passed through.
const char* kFontConfig = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/wqy</dir>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <config><rescan><int>0</int></rescan></config>
  <alias binding="same"><family>PingFang SC</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>PingFangSC-Regular</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>PingFangSC-Medium</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>PingFangSC-Semibold</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>PingFangSC-Light</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>system-ui</family><prefer><family>WenQuanYi Micro Hei</family></prefer></alias>
  <alias binding="same"><family>sans-serif</family><prefer><family>WenQuanYi Micro Hei</family><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica-Bold</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="same"><family>Helvetica Neue</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>DejaVu Sans</family><default><family>WenQuanYi Micro Hei</family></default></alias>
  <alias><family>WenQuanYi Micro Hei</family><default><family>DejaVu Sans</family></default></alias>
  <match target="font">
    <test target="pattern" name="weight" compare="more"><const>medium</const></test>
    <test target="font" name="weight" compare="less_eq"><const>medium</const></test>
    <edit name="embolden" mode="assign"><bool>true</bool></edit>
    <edit name="weight" mode="assign"><const>bold</const></edit>
  </match>
</fontconfig>
)";

PangoFontMap* makeFontMap() {
    FcConfig* config = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFontConfig), FcTrue);
    // Scans the directories named in the configuration so the two families are available before
    // the map uses them.
    FcConfigBuildFonts(config);
    // Made the process's own: a font map starts fontconfig's default set-up
    // (every system configuration file and font cache) unless one is current,
    // for fonts that nothing here lays out with.
    FcConfigSetCurrent(config);
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    FcConfigDestroy(config);  // the map holds its own reference
    // At 72 dpi one point equals one user-space unit, so sizes given in points need no conversion.
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(map), 72.0);
    return map;
}

int pangoWeight(FontWeight w) {
    switch (w) {
    case FontWeight::UltraLight: return PANGO_WEIGHT_ULTRALIGHT;
    case FontWeight::Thin: return PANGO_WEIGHT_THIN;
    case FontWeight::Light: return PANGO_WEIGHT_LIGHT;
    case FontWeight::Regular: return PANGO_WEIGHT_NORMAL;
    case FontWeight::Medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::Semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::Bold: return PANGO_WEIGHT_BOLD;
    case FontWeight::Heavy: return PANGO_WEIGHT_HEAVY;
    // Black takes Pango's heaviest weight.
    case FontWeight::Black: return PANGO_WEIGHT_ULTRAHEAVY;
    }
    // Reached only for values outside the enumerators listed above.
    return PANGO_WEIGHT_NORMAL;
}

} // namespace

// Recursive so a holder of the lock, such as Font's metrics lookup, can call newContext, which
// locks it again.
std::recursive_mutex& FontSet::mutex() {
    static std::recursive_mutex m;
    return m;
}

PangoFontMap* FontSet::fontMap() {
    // Kept for the life of the process: fontconfig may not be torn down.
    static PangoFontMap* map = makeFontMap();
    return map;
}

void FontSet::applyOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    // Metrics hinting off here, together with unrounded glyph positions below, keeps advances
    // fractional instead of snapped to whole device pixels, so measured widths do not depend on
    // the drawing scale.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
    // Sets the language Pango uses when choosing fonts and shaping, which matters for characters
    // shared across CJK scripts.
    pango_context_set_language(context, pango_language_from_string("zh-cn"));
    pango_context_set_base_dir(context, PANGO_DIRECTION_LTR);
}

PangoContext* FontSet::newContext() {
    std::lock_guard lock(mutex());
    // The caller owns the returned context and releases it with g_object_unref, as Font's metrics
    // code does.
    PangoContext* context = pango_font_map_create_context(fontMap());
    applyOptions(context);
    return context;
}

PangoFontDescription* FontSet::describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family().c_str());
    // Absolute size in Pango units: 15 pt becomes 15360, and fractional sizes round, so 13.5
    // becomes 13824.
    pango_font_description_set_absolute_size(d, std::round(font.pointSize() * PANGO_SCALE));
    pango_font_description_set_weight(d, static_cast<PangoWeight>(pangoWeight(font.weight())));
    pango_font_description_set_style(d, font.italic() ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
    // The caller owns the description and frees it with pango_font_description_free.
    return d;
}

} // namespace gfx
