#pragma once

#include "platform/graphics/Image.h"

namespace ext {

// Stretchable with a left cap of half the width and a top cap of half the
// height, both cut to whole points.
gfx::ImagePtr autoStretchImage(const gfx::ImagePtr& image);
// Stretchable with the given left cap width and top cap height.
gfx::ImagePtr imageStretch(const gfx::ImagePtr& image, int leftCapWidth, int topCapHeight);

} // namespace ext
