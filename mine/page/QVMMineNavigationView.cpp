/*
 * Builds the mine page's bar: a dark fill, a centred white title, and two square image buttons at
 * the sides, all placed below a 20-point status strip. The accessors make each subview on first
 * use, build adds them and then constrains them, and setButtonType swaps the left button's image.
 * Only create runs build; the plain constructor just sets the frame and records its height.
 */
#include "mine/page/QVMMineNavigationView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {
// Title and buttons all start this far below the bar's top.
constexpr double kStatusBar = 20;
constexpr double kSideInset = 10;
// The title keeps 100 points clear on each side, so on a 375-wide screen it spans 175 points.
constexpr double kTitleInset = 100;
} // namespace

std::shared_ptr<QVMMineNavigationView> QVMMineNavigationView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMMineNavigationView>(frame);
    view->build();
    return view;
}

void QVMMineNavigationView::build() {
    setBackgroundColor(ext::colorWithHEX(0x37434F));
    // The subviews are added before layoutPageSubviews runs, so the constraints tie views that are
    // already in this view's tree.
    addSubview(titleLabel());
    addSubview(leftButton());
    addSubview(rightButton());
    layoutPageSubviews();
}

const std::shared_ptr<ui::Label>& QVMMineNavigationView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setText(kTitle);
        titleLabel_->setTextColor(ui::Color::whiteColor());
        titleLabel_->setFont(gfx::Font::systemFont(14));
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Button>& QVMMineNavigationView::leftButton() {
    if (!leftButton_) {
        leftButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        leftButton_->setImage(gfx::Image::named("dh_my"), ui::ControlStateNormal);
    }
    return leftButton_;
}

const std::shared_ptr<ui::Button>& QVMMineNavigationView::rightButton() {
    if (!rightButton_) {
        rightButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        rightButton_->setImage(gfx::Image::named("message"), ui::ControlStateNormal);
        // The right button is made and constrained but hidden; nothing here shows it.
        rightButton_->setHidden(true);
    }
    return rightButton_;
}

void QVMMineNavigationView::setButtonType(int64_t type) {
    buttonType_ = type;
    // Zero picks the plain image and any other value picks the selected one; the page passes 0
    // when logged in and 1 when logged out.
    leftButton()->setImage(gfx::Image::named(type != 0 ? "dh_my_select" : "dh_my"), ui::ControlStateNormal);
}

void QVMMineNavigationView::layoutPageSubviews() {
    using namespace mine_layout;
    // The buttons are square and fill the bar below the status strip. With the page's 64-point
    // bar, 64 − 20 gives 44 × 44 buttons.
    const double side = height_ - kStatusBar;
    const ui::ViewPtr title = constrained(titleLabel()), left = constrained(leftButton()),
                      right = constrained(rightButton());
    ui::LayoutConstraint::activateConstraints({
        equal(title, A::Top, self(), kStatusBar),
        equal(title, A::Left, self(), kTitleInset),
        equal(title, A::Bottom, self()),
        equal(title, A::Right, self(), -kTitleInset),
        equal(left, A::Top, self(), kStatusBar),
        equal(left, A::Left, self(), kSideInset),
        fixed(left, A::Width, side),
        fixed(left, A::Height, side),
        equal(right, A::Top, self(), kStatusBar),
        equal(right, A::Right, self(), -kSideInset),
        fixed(right, A::Width, side),
        fixed(right, A::Height, side),
    });
}
