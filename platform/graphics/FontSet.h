#pragma once

#include <mutex>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoFontDescription PangoFontDescription;

namespace gfx {

class Font;

// The one Pango font map over a private fontconfig set (WenQuanYi Micro Hei
// and DejaVu Sans only), with the settings that keep metrics identical at
// every scale and on every machine. Internal to platform/graphics.
class FontSet {
public:
    // Pango is not safe to use from several threads at once; hold this while
    // using any of the objects below.
    static std::recursive_mutex& mutex();
    static PangoFontMap* fontMap();
    // A new context with the fixed options; the caller unrefs it.
    static PangoContext* newContext();
    // Applies the fixed font options to a context (after pango_cairo_update_context).
    static void applyOptions(PangoContext* context);
    // The caller frees the description.
    static PangoFontDescription* describe(const Font& font);
};

} // namespace gfx
