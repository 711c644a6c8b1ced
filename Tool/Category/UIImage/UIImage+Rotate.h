#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ext {

// (0, 0, width, height) of the image's size in points.
gfx::Rect bounds(const gfx::ImagePtr& image);
// The image redrawn as if shown in the orientation (0 to 7, the platform's
// order), not opaque, at the screen's scale; the image itself for 0. Null for
// values outside 0 to 7.
gfx::ImagePtr rotateToOrientation(const gfx::ImagePtr& image, int orientation);

} // namespace ext
