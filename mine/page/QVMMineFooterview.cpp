/*
 * The table footer: a grey view holding one picture. create adds the picture and constrains it. A
 * tap on the picture reaches tapImageView, which runs whatever block the page has set.
 */
#include "mine/page/QVMMineFooterview.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

std::shared_ptr<QVMMineFooterview> QVMMineFooterview::create(const ui::Rect& frame) {
    auto footer = std::make_shared<QVMMineFooterview>(frame);
    // The grey shows wherever the footer's frame is taller than the picture.
    footer->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    footer->addSubview(footer->adImageView());
    footer->layoutPageSubviews();
    return footer;
}

const std::shared_ptr<ui::ImageView>& QVMMineFooterview::adImageView() {
    if (!adImageView_) {
        adImageView_ = ui::ImageView::create();
        // Image views receive no touches unless this is turned on, so without it the tap would
        // never fire.
        adImageView_->setUserInteractionEnabled(true);
        // The closure holds the footer only weakly. This keeps the chain of footer, picture,
        // recognizer and closure from owning the footer, and a tap after the footer is gone does
        // nothing.
        std::weak_ptr<QVMMineFooterview> weak = std::static_pointer_cast<QVMMineFooterview>(self());
        adImageView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& tap) {
            if (auto footer = weak.lock()) footer->tapImageView(tap);
        }));
    }
    return adImageView_;
}

void QVMMineFooterview::tapImageView(ui::GestureRecognizer&) {
    // With no block set, a tap is ignored.
    if (tapAdImageBlock) tapAdImageBlock();
}

void QVMMineFooterview::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::ViewPtr picture = constrained(adImageView());
    // The picture is pinned to the top left, as wide as the screen and 90 scaled points high. On a
    // 667-tall screen that is 90 points.
    ui::LayoutConstraint::activateConstraints({
        equal(picture, A::Top, self()),
        equal(picture, A::Left, self()),
        fixed(picture, A::Width, gfx::Screen::main()->size().width),
        fixed(picture, A::Height, scaledHeight(90)),
    });
}
