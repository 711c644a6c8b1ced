/*
 * Places content of a given size inside bounds for each content mode, either scaling the content
 * or keeping its size and pinning it to an edge or corner.
 */
#include "platform/ui/Types.h"

#include <algorithm>

namespace ui {

Rect contentRect(ContentMode mode, Size content, const Rect& bounds) {
    double cw = content.width, ch = content.height;
    double bw = bounds.width(), bh = bounds.height();
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // Content with no area cannot be scaled, so it fills the bounds.
        if (cw <= 0 || ch <= 0) return bounds;
        double sx = bw / cw, sy = bh / ch;
        // For 100x50 content in 200x200 bounds, sx is 2 and sy is 4. Fit uses 2, giving 200x100 at
        // y 50. Fill uses 4, giving 400x200 at x -100.
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        cw *= s;
        ch *= s;
        return Rect(bounds.midX() - cw / 2, bounds.midY() - ch / 2, cw, ch);
    }
    default: break;
    }
    // The remaining modes keep the content's size, centred by default, and Center stays that way.
    // Each other case then pins x or y to an edge.
    double x = bounds.midX() - cw / 2, y = bounds.midY() - ch / 2;
    switch (mode) {
    case ContentMode::Top: y = bounds.minY(); break;
    case ContentMode::Bottom: y = bounds.maxY() - ch; break;
    case ContentMode::Left: x = bounds.minX(); break;
    case ContentMode::Right: x = bounds.maxX() - cw; break;
    case ContentMode::TopLeft: x = bounds.minX(), y = bounds.minY(); break;
    case ContentMode::TopRight: x = bounds.maxX() - cw, y = bounds.minY(); break;
    case ContentMode::BottomLeft: x = bounds.minX(), y = bounds.maxY() - ch; break;
    case ContentMode::BottomRight: x = bounds.maxX() - cw, y = bounds.maxY() - ch; break;
    default: break;
    }
    return Rect(x, y, cw, ch);
}

} // namespace ui
