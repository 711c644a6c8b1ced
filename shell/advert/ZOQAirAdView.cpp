/*
 * Builds the dimmed pop-over: an aspect-fit picture and a close button, both pinned by constraints
 * to the view's centre, whose taps forward to the blocks the owner sets. create records the
 * picture's path and reads the file only when no decoded picture is passed. show adds the view to
 * the key window's root view, with the picture and button hidden and touches off until the fade-in
 * ends. disMissWithTapClosed deletes the picture file and removes the view, animated only for the
 * close type, then runs the completion.
 */
#include "shell/advert/ZOQAirAdView.h"

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

ui::Color dim(double alpha) { return ui::Color(0, 0, 0, alpha); }

} // namespace

std::shared_ptr<ZOQAirAdView> ZOQAirAdView::create(const ui::Rect& frame, const std::string& adImagePath,
                                                   gfx::ImagePtr picture) {
    auto view = std::make_shared<ZOQAirAdView>(frame);
    view->filePath = adImagePath;
    // build takes a weak pointer through self(), so it runs after make_shared.
    view->build(picture ? std::move(picture) : gfx::Image::fromFile(adImagePath));
    return view;
}

ZOQAirAdView::ZOQAirAdView(const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<ui::ImageView> ZOQAirAdView::adImageView() {
    // Created on first use; build, layout and show all reach the same view through this accessor.
    if (!adImageView_) {
        adImageView_ = ui::ImageView::create();
        // The box follows the screen's width and height apart: the picture
        // keeps its own shape inside it, whole.
        adImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    }
    return adImageView_;
}

std::shared_ptr<ui::Button> ZOQAirAdView::closeButton() {
    if (!closeButton_) closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    return closeButton_;
}

void ZOQAirAdView::build(gfx::ImagePtr image) {
    setBackgroundColor(dim(0));
    // The handlers stored on the subviews hold the pop-over weakly, so its own children do not
    // keep it alive.
    std::weak_ptr<ZOQAirAdView> weak = std::static_pointer_cast<ZOQAirAdView>(self());

    auto picture = adImageView();
    picture->setImage(std::move(image));  // missing: an empty picture area
    picture->setUserInteractionEnabled(true);
    picture->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto view = weak.lock()) view->tapAdImageView();
    }));
    addSubview(picture);

    auto close = closeButton();
    close->setImage(gfx::Image::named("ad_close"), ui::ControlStateNormal);
    close->addTarget(self(), "didPressedCloseButton", ui::ControlEventTouchUpInside, [weak] {
        if (auto view = weak.lock()) view->didPressedCloseButton();
    });
    addSubview(close);
    layoutPageSubviews();
}

void ZOQAirAdView::layoutPageSubviews() {
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    // Sized from the main screen. On 375×667 the picture is 270×375, centred 20 above the middle
    // (126 to 501 on a screen-sized frame), with the 34-point button 20 below it.
    const ui::Size screen = gfx::Screen::main()->bounds().size;
    auto picture = adImageView();
    auto close = closeButton();
    // Constraints alone set these frames.
    picture->setTranslatesAutoresizingMaskIntoConstraints(false);
    close->setTranslatesAutoresizingMaskIntoConstraints(false);
    using ui::constraints::equal;
    using ui::constraints::fixed;
    LayoutConstraint::activateConstraints({
        equal(picture, LayoutAttribute::CenterX, self(), LayoutAttribute::CenterX, 0),
        equal(picture, LayoutAttribute::CenterY, self(), LayoutAttribute::CenterY, -20),
        fixed(picture, LayoutAttribute::Width, screen.width * 270 / 375),
        fixed(picture, LayoutAttribute::Height, screen.height * 375 / 667),
        equal(close, LayoutAttribute::CenterX, self(), LayoutAttribute::CenterX, 0),
        equal(close, LayoutAttribute::Top, picture, LayoutAttribute::Bottom, 20),
        fixed(close, LayoutAttribute::Width, kCloseSide),
        fixed(close, LayoutAttribute::Height, kCloseSide),
    });
}

void ZOQAirAdView::show() {
    auto window = ui::Window::keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // With no key window or root controller, the view is never added.
    if (!root) return;
    auto host = root->view();
    // The completion holds the view strongly, so touches are turned back on even if the owner lets
    // go during the fade.
    auto keep = self();
    auto picture = adImageView();
    auto close = closeButton();
    // Until the picture and its close button show, the dimming takes no touch:
    // a dimmed screen with nothing to close must never hold the tabs.
    setUserInteractionEnabled(false);
    ui::View::animateWithDuration(
        kShowDuration,
        [this, host, picture, close] {
            // The dimming animates from alpha 0 to 0.6 over 0.25 s, while the picture and button
            // stay hidden.
            setBackgroundColor(dim(kDimAlpha));
            host->addSubview(self());
            picture->setHidden(true);
            close->setHidden(true);
        },
        [keep, picture, close](bool) {
            picture->setHidden(false);
            close->setHidden(false);
            keep->setUserInteractionEnabled(true);
        });
}

void ZOQAirAdView::disMissWithTapClosed(long type, Block completion) {
    // The file goes before any animation, whatever the type; an empty path skips the check.
    if (!filePath.empty() && fnd::FileManager::fileExists(filePath)) fnd::FileManager::removeItem(filePath);
    auto keep = self();
    // Close: over 0.35 s the dimming clears and the picture shrinks to 1%, then the view leaves
    // and the completion runs.
    if (type == kTapClose) {
        // The button leaves at once instead of shrinking with the picture.
        closeButton()->removeFromSuperview();
        auto picture = adImageView();
        ui::View::animateWithDuration(
            kCloseDuration,
            [this, picture] {
                setBackgroundColor(dim(0));
                picture->setTransform(picture->transform().scaled(0.01, 0.01));
            },
            [keep, completion](bool) {
                keep->removeFromSuperview();
                if (completion) completion();
            });
        return;
    }
    // Any other type removes the view and runs the completion synchronously, before the pop-over's
    // picture handler opens the link.
    removeFromSuperview();
    if (completion) completion();
}

void ZOQAirAdView::tapAdImageView() {
    // A copy is called, so the closure lives through its own run even if the field is reassigned;
    // an unset block does nothing.
    if (auto block = tapImageBlock) block();
}

void ZOQAirAdView::didPressedCloseButton() {
    if (auto block = tapCloseBlock) block();
}
