#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Types.h"

namespace gfx {
class Canvas;
}

namespace ui {

// Draws the view tree into the canvas with the view's bounds at the origin:
// backgrounds, corner radii and clipping, shadows, drawRect content,
// sublayers (gradients, shapes), subviews, borders; hidden views and alpha
// respected. Pending layout runs first.
void renderView(const ViewPtr& view, gfx::Canvas& canvas);
// Where the view paints, in its bounds' coordinates: its bounds, its shadow,
// its layers (a pixel wider for antialiased edges).
Rect paintedIn(const View& view);
// A new canvas of the view's size at a scale (0: the main screen's).
std::unique_ptr<gfx::Canvas> renderToCanvas(const ViewPtr& view, double scale = 0);
gfx::ImagePtr snapshotImage(const ViewPtr& view, double scale = 0);
// Writes the view tree as a PNG; false when the view is empty or the file
// cannot be written.
bool snapshot(const ViewPtr& view, const std::string& path, double scale = 0);

} // namespace ui
