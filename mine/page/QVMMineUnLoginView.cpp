/*
 * Builds the logged-out header: a red fill with the shared header gradient over it, and a square
 * tap area in the centre. The area holds a round-cornered avatar at its top and a centred prompt
 * at its bottom. The accessors make each subview on first use, build adds them and then constrains
 * them. A tap on the area calls tapImageView, which runs tapHeaderImageBlock if one is set.
 */
#include "mine/page/QVMMineUnLoginView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIFont/UIFont+Size.h"
#include "mine/page/QVMMineLayout.h"
#include "mine/page/QVMMineLoginedView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

std::shared_ptr<QVMMineUnLoginView> QVMMineUnLoginView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMMineUnLoginView>(frame);
    view->build();
    return view;
}

void QVMMineUnLoginView::build() {
    // The solid red shows wherever the gradient layer does not cover.
    setBackgroundColor(ext::colorWithHEX(0xFC6368));
    // Sized once, as the view is made; not kept.
    layer()->addSublayer(QVMMineLoginedView::headerGradient(bounds()));
    addSubview(gestureView());
    gestureView()->addSubview(avatarImageView());
    gestureView()->addSubview(remindLabel());
    layoutPageSubviews();
}

const ui::ViewPtr& QVMMineUnLoginView::gestureView() {
    if (!gestureView_) {
        gestureView_ = ui::View::create();
        // The recognizer's closure holds the header only weakly. A strong capture would form a
        // loop of header → area → recognizer → closure. self() needs the shared ownership that
        // create sets up.
        std::weak_ptr<QVMMineUnLoginView> weak = std::static_pointer_cast<QVMMineUnLoginView>(self());
        gestureView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer& tap) {
            if (auto view = weak.lock()) view->tapImageView(tap);
        }));
    }
    return gestureView_;
}

const std::shared_ptr<ui::ImageView>& QVMMineUnLoginView::avatarImageView() {
    if (!avatarImageView_) {
        avatarImageView_ = ui::ImageView::create(gfx::Image::named(kAvatarImage));
        // A radius of 30 with clipping rounds the avatar's corners.
        avatarImageView_->layer()->setCornerRadius(30);
        avatarImageView_->setClipsToBounds(true);
    }
    return avatarImageView_;
}

const std::shared_ptr<ui::Label>& QVMMineUnLoginView::remindLabel() {
    if (!remindLabel_) {
        remindLabel_ = ui::Label::create();
        remindLabel_->setText(kPrompt);
        remindLabel_->setTextColor(ui::Color::whiteColor());
        // The size goes through customUIFontSize, so 13 is the base size before that helper
        // adjusts it.
        remindLabel_->setFont(gfx::Font::systemFont(ext::customUIFontSize(13)));
        remindLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    return remindLabel_;
}

void QVMMineUnLoginView::tapImageView(ui::GestureRecognizer&) {
    // A tap before the page sets the block does nothing.
    if (tapHeaderImageBlock) tapHeaderImageBlock();
}

void QVMMineUnLoginView::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::ViewPtr area = constrained(gestureView()), avatar = constrained(avatarImageView()),
                      prompt = constrained(remindLabel());
    // The area is square and centred in the header. The avatar is pinned to the area's top and the
    // prompt to its bottom, both centred horizontally. The prompt's height comes from its text.
    ui::LayoutConstraint::activateConstraints({
        equal(area, A::CenterX, self()),
        equal(area, A::CenterY, self()),
        fixed(area, A::Width, scaledWidth(95)),
        fixed(area, A::Height, scaledWidth(95)),
        equal(avatar, A::CenterX, area),
        equal(avatar, A::Top, area),
        fixed(avatar, A::Width, scaledWidth(70)),
        fixed(avatar, A::Height, scaledWidth(70)),
        equal(prompt, A::CenterX, area),
        equal(prompt, A::Bottom, area),
    });
}
