#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// The home pop-over advert: a picture over the whole client on a dimmed
// background with a round close button below it. Dismissing it deletes its
// picture file.
class ZOQAirAdView : public ui::View {
public:
    using Block = std::function<void()>;

    // Tap types of the dismissal.
    static constexpr long kTapPicture = 0;
    static constexpr long kTapClose = 1;
    static constexpr double kShowDuration = 0.25;
    static constexpr double kCloseDuration = 0.35;
    static constexpr double kDimAlpha = 0.6;
    static constexpr double kCloseSide = 34;

    // initWithFrame:adImagePath:
    // `picture`, when given, is the file already decoded (else it is read here).
    static std::shared_ptr<ZOQAirAdView> create(const ui::Rect& frame, const std::string& adImagePath,
                                                gfx::ImagePtr picture = nullptr);
    explicit ZOQAirAdView(const ui::Rect& frame);

    Block tapImageBlock;
    Block tapCloseBlock;
    std::string filePath;

    std::shared_ptr<ui::ImageView> adImageView();
    std::shared_ptr<ui::Button> closeButton();

    // Onto the key window's root view: the dimming first, then the picture and the button.
    void show();
    // Deletes the picture file; the close button shrinks the picture away in
    // 0.35 s, any other type removes the view at once.
    void disMissWithTapClosed(long type, Block completion);

    void tapAdImageView();
    void didPressedCloseButton();
    void layoutPageSubviews();

private:
    void build(gfx::ImagePtr picture);

    std::shared_ptr<ui::ImageView> adImageView_;
    std::shared_ptr<ui::Button> closeButton_;
};
