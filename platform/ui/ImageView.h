/*
 * Declares an image view whose highlighted flag only chooses which of its two images currentImage
 * returns and drawRect draws.
 */
#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

// Shows an image placed by the content mode. Takes no touches by default.
class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(const Rect& frame = {});
    static std::shared_ptr<ImageView> create(gfx::ImagePtr image);
    explicit ImageView(const Rect& frame = {});

    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr image);
    const gfx::ImagePtr& highlightedImage() const { return highlightedImage_; }
    // Unlike setImage, this setter does not invalidate the intrinsic content size.
    void setHighlightedImage(gfx::ImagePtr image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    // Only switches the image drawn, not the view's layout size.
    void setHighlighted(bool on) { highlighted_ = on; }
    // The image drawn now.
    const gfx::ImagePtr& currentImage() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    // The only image that drives sizeThatFits and intrinsicContentSize.
    gfx::ImagePtr image_;
    gfx::ImagePtr highlightedImage_;
    bool highlighted_ = false;
};

} // namespace ui
