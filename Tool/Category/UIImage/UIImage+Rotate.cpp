#include "Tool/Category/UIImage/UIImage+Rotate.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"

namespace ext {

gfx::Rect bounds(const gfx::ImagePtr& image) { return image ? image->bounds() : gfx::Rect(); }

gfx::ImagePtr rotateToOrientation(const gfx::ImagePtr& image, int orientation) {
    if (!image || orientation < 0 || orientation > 7) return nullptr;
    if (orientation == 0) return image;
    // The stored bitmap shown in the new orientation, then made upright.
    auto turned = image->withCapInsets({})->withOrientation(static_cast<gfx::ImageOrientation>(orientation));
    gfx::Rect b = image->bounds();
    bool side = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    gfx::Size size = side ? gfx::Size{b.height(), b.width()} : b.size;
    gfx::Canvas canvas(size, gfx::Screen::main()->scale());
    canvas.drawImage(*turned, gfx::Rect({0, 0}, size));
    return canvas.makeImage();
}

} // namespace ext
