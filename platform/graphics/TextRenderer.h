#pragma once

#include "platform/graphics/TextLayout.h"

typedef struct _cairo cairo_t;

namespace gfx {

// Lays out text with Pango and, given a context, draws it with its top left
// at `origin`. Measuring and drawing share one layout, so what is drawn is
// exactly what was measured. Internal to platform/graphics.
class TextRenderer {
public:
    static TextMetrics run(const AttributedString& text, const TextOptions& options, cairo_t* cr = nullptr,
                           Point origin = {});
};

} // namespace gfx
