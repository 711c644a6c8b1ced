#pragma once

#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ext {

// One pixel (1 × 1 point at scale 1) of the colour, alpha included.
gfx::ImagePtr imageWithColor(const gfx::Color& color);
// The part of the bitmap inside the pixel rectangle, at scale 1; null when
// the rectangle misses the bitmap.
gfx::ImagePtr getSubImage(const gfx::ImagePtr& image, const gfx::Rect& pixelRect);
// The image itself when its whole-point size fits the box; else a redraw at
// scale 1 that fits the box with the aspect kept.
gfx::ImagePtr scaleImageToSize(const gfx::ImagePtr& image, gfx::Size box);
// The image drawn to fill exactly the size (aspect not kept), at scale 1.
gfx::ImagePtr scaleImageSize(const gfx::ImagePtr& image, gfx::Size size);
// The colour wherever the image has alpha, with that alpha; same size and scale.
gfx::ImagePtr imageWithColor(const gfx::Color& color, const gfx::ImagePtr& image);
// The image itself when upright; else the upright redraw at scale 1.
gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image);
// JPEG bytes at the quality (0 to 1); empty for no image.
std::string compressImage(const gfx::ImagePtr& image, double quality);

} // namespace ext
