#include "Tool/Category/UIImage/UIImage+Rotate.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"

namespace ext {

gfx::Rect bounds(const gfx::ImagePtr& image) { return image ? image->bounds() : gfx::Rect(); }

gfx::ImagePtr rotateToOrientation(const gfx::ImagePtr& image, int orientation) {
    if (!image || orientation < 0 || orientation > 7) return nullptr;
    if (orientation == 0) return image;
    // The stored bitmap shown in an orientation, then made upright. This
    // operation's drawing turns the mirrored sides the other way from the
    // platform's orientations of those numbers: 6 mirrors across the
    // anti-diagonal (the platform's right mirrored), 7 across the diagonal.
    using O = gfx::ImageOrientation;
    static constexpr O shown[] = {O::Up,         O::Down,         O::Left,         O::Right,
                                  O::UpMirrored, O::DownMirrored, O::RightMirrored, O::LeftMirrored};
    auto turned = image->withCapInsets({})->withOrientation(shown[orientation]);
    gfx::Rect b = image->bounds();
    bool side = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
    gfx::Size size = side ? gfx::Size{b.height(), b.width()} : b.size;
    gfx::Canvas canvas(size, gfx::Screen::main()->scale());
    canvas.drawImage(*turned, gfx::Rect({0, 0}, size));
    return canvas.makeImage();
}

} // namespace ext
