/*
 * Thin helpers over the platform image type. Each passes a null image through as null; otherwise
 * it asks the image for a cropped, scaled, tinted or JPEG-encoded result. scaleImageToSize works
 * out one aspect-keeping factor and passes the resulting size to scaleImageSize.
 */
#include "Tool/Category/UIImage/UIImage+Help.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ext {

gfx::ImagePtr imageWithColor(const gfx::Color& color) { return gfx::Image::withColor(color, {1, 1}, 1.0); }

gfx::ImagePtr getSubImage(const gfx::ImagePtr& image, const gfx::Rect& pixelRect) {
    return image ? image->cropped(pixelRect) : nullptr;
}

gfx::ImagePtr scaleImageToSize(const gfx::ImagePtr& image, gfx::Size box) {
    if (!image) return nullptr;
    // Sides are cut to whole points before they are compared, so a width of 100.6 counts as 100.
    double w = static_cast<int>(image->size().width), h = static_cast<int>(image->size().height);
    // An image with a non-positive side is returned unchanged, which also means the divisions
    // below never divide by zero.
    if ((w <= box.width && h <= box.height) || w <= 0 || h <= 0) return image;
    // One factor for both sides, so the result fits the box whichever side binds.
    float factor = std::min(float(box.width / w), float(box.height / h));
    // A 400 × 200 image in a 100 × 100 box gives factors 0.25 and 0.5; the smaller one, 0.25,
    // yields 100 × 50.
    return scaleImageSize(image, {double(float(w * factor)), double(float(h * factor))});
}

gfx::ImagePtr scaleImageSize(const gfx::ImagePtr& image, gfx::Size size) {
    return image ? image->scaledTo(size, 1.0) : nullptr;
}

gfx::ImagePtr imageWithColor(const gfx::Color& color, const gfx::ImagePtr& image) {
    return image ? image->tinted(color) : nullptr;
}

gfx::ImagePtr fixOrientation(const gfx::ImagePtr& image) {
    if (!image || image->orientation() == gfx::ImageOrientation::Up) return image;
    return image->withCapInsets({})->scaledTo(image->size(), 1.0);
}

std::string compressImage(const gfx::ImagePtr& image, double quality) {
    return image ? image->jpegData(quality) : std::string();
}

} // namespace ext
