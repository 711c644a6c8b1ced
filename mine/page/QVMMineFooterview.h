#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace ui {
class GestureRecognizer;
class ImageView;
} // namespace ui

// The mine page's table footer: the advert picture over a grey strip. The
// page loads the picture and decides what a tap opens.
class QVMMineFooterview : public ui::View {
public:
    using Block = std::function<void()>;

    static std::shared_ptr<QVMMineFooterview> create(const ui::Rect& frame);
    explicit QVMMineFooterview(const ui::Rect& frame) : ui::View(frame) {}

    // Made on first use, taking taps.
    const std::shared_ptr<ui::ImageView>& adImageView();
    Block tapAdImageBlock;

    // Runs the block when one is set.
    void tapImageView(ui::GestureRecognizer& recognizer);

private:
    void layoutPageSubviews();

    std::shared_ptr<ui::ImageView> adImageView_;
};
