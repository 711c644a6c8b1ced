/*
 * Makes stretchable images: autoStretchImage passes half the width and half the height, cut to int
 * (41.5 gives 20), to imageStretch; a null image gives null.
 */
#include "Tool/Category/UIImage/UIImage+Stretch.h"

namespace ext {

gfx::ImagePtr autoStretchImage(const gfx::ImagePtr& image) {
    if (!image) return nullptr;
    return imageStretch(image, static_cast<int>(image->size().width / 2), static_cast<int>(image->size().height / 2));
}

gfx::ImagePtr imageStretch(const gfx::ImagePtr& image, int leftCapWidth, int topCapHeight) {
    return image ? image->stretchable(leftCapWidth, topCapHeight) : nullptr;
}

} // namespace ext
