/*
 * Shows one of two images, the normal one or the highlighted one. Layout sizes come from the
 * normal image only, and drawRect draws whichever image is current, placed by the content mode or
 * stretched, and tinted when it is a template.
 */
#include "platform/ui/ImageView.h"

#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(const Rect& frame) { return std::make_shared<ImageView>(frame); }

std::shared_ptr<ImageView> ImageView::create(gfx::ImagePtr image) {
    // The frame is taken from the image's bounds; a null image gives an empty frame.
    auto v = std::make_shared<ImageView>(image ? image->bounds() : Rect());
    v->setImage(std::move(image));
    return v;
}

// Interaction starts off, and callers that want taps turn it back on.
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void ImageView::setImage(gfx::ImagePtr image) {
    // Setting the same pointer again skips the layout invalidation.
    if (image == image_) return;
    image_ = std::move(image);
    invalidateIntrinsicContentSize();
}

const gfx::ImagePtr& ImageView::currentImage() const {
    // The highlighted image is used only while highlighted and only when one is set; otherwise the
    // normal image is drawn.
    return highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
}

// Only image_ is used here, never the highlighted image. With no image this returns 0x0, while
// intrinsicContentSize returns -1x-1.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{0, 0}; }

Size ImageView::intrinsicContentSize() const { return image_ ? image_->size() : Size{-1, -1}; }

void ImageView::drawRect(gfx::Canvas& canvas, const Rect&) {
    auto& img = currentImage();
    if (!img) return;
    // A stretchable image fills the bounds; any other image is placed by contentRect for the
    // content mode.
    Rect r = img->isStretchable() ? bounds() : contentRect(contentMode(), img->size(), bounds());
    // A template image is drawn in the view's tint colour at full opacity.
    if (img->renderingMode() == gfx::RenderingMode::AlwaysTemplate) {
        Color tint = tintColor();
        canvas.drawImage(*img, r, 1.0, &tint);
    } else {
        canvas.drawImage(*img, r);
    }
}

} // namespace ui
