/*
 * Lays out a footer whose lower strip, from stripTop_ down, holds an icon, a description and the
 * hotline button, centred together as one group. Each subview is created lazily by its accessor
 * and added to the strip, so calling an accessor also ensures that view exists. telButton() builds
 * the icon and label first, which fixes their order among the strip's subviews. layoutSubviews
 * measures both texts on every pass and places all three views from one shared left x.
 */
#include "mine/personal/QVMHotlineFooterView.h"

#include "Tool/Category/NSString/NSString+Size.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/personal/QVMServiceContact.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr uint32_t kTextColor = 0x37434F;
constexpr uint32_t kNumberColor = 0x1D9BE7;
constexpr double kFontSize = 13;
constexpr double kIconSide = 15;
// The label starts this far right of the icon's left edge.
constexpr double kLabelOffset = 17;
constexpr double kLabelHeight = 20;
constexpr double kButtonHeight = 30;
} // namespace

QVMHotlineFooterView::QVMHotlineFooterView(const ui::Rect& frame, double stripTop)
    : ui::View(frame), stripTop_(stripTop) {
    setBackgroundColor(ext::defaultColor());
}

const ui::ViewPtr& QVMHotlineFooterView::desBgView() {
    if (!desBgView_) {
        desBgView_ = ui::View::create();
        // Added to the footer only on the first call; later calls return the same strip.
        addSubview(desBgView_);
    }
    return desBgView_;
}

const std::shared_ptr<ui::ImageView>& QVMHotlineFooterView::icon() {
    if (!icon_) {
        icon_ = ui::ImageView::create(gfx::Image::named("Mine_CustomService_Icon"));
        icon_->setContentMode(ui::ContentMode::Center);
        desBgView()->addSubview(icon_);
    }
    return icon_;
}

const std::shared_ptr<ui::Label>& QVMHotlineFooterView::descriptionLabel() {
    if (!descriptionLabel_) {
        descriptionLabel_ = ui::Label::create();
        descriptionLabel_->setText(kDescription);
        descriptionLabel_->setFont(gfx::Font::systemFont(kFontSize));
        descriptionLabel_->setTextColor(ext::colorWithHEX(kTextColor));
        desBgView()->addSubview(descriptionLabel_);
    }
    return descriptionLabel_;
}

const std::shared_ptr<ui::Button>& QVMHotlineFooterView::telButton() {
    if (!telButton_) {
        // Creating these first places them below the button in the strip.
        icon();
        descriptionLabel();
        telButton_ = ui::Button::create();
        telButton_->setTitle(QVMServiceContact::hotline(), ui::ControlStateNormal);
        telButton_->titleLabel()->setFont(gfx::Font::systemFont(kFontSize));
        telButton_->setTitleColor(ext::colorWithHEX(kNumberColor), ui::ControlStateNormal);
        desBgView()->addSubview(telButton_);
    }
    return telButton_;
}

void QVMHotlineFooterView::layoutSubviews() {
    ui::View::layoutSubviews();
    const ui::Rect b = bounds();
    // The strip runs from stripTop_ to the bottom: a 60-high footer with stripTop_ 10 gives a
    // 50-high strip.
    desBgView()->setFrame(ui::Rect(0, stripTop_, b.width(), b.height() - stripTop_));
    const double stripHeight = desBgView_->bounds().height();
    const gfx::Font font = gfx::Font::systemFont(kFontSize);
    const double labelWidth = ext::widthWithFont(kDescription, font, kLabelHeight);
    const double buttonWidth = ext::widthWithFont(QVMServiceContact::hotline(), font, kButtonHeight);
    // Centred on the screen width rather than the footer's. With a 375 screen, a 130-wide label
    // and a 100-wide button: x0 = (375 - 15 - 130 - 100) / 2 = 65.
    const double x0 = (gfx::Screen::main()->size().width - kIconSide - labelWidth - buttonWidth) / 2;
    // In a 50-high strip the icon's top is 17.5, the label's 15 and the button's 10.
    icon()->setFrame(ui::Rect(x0, (stripHeight - kIconSide) / 2, kIconSide, kIconSide));
    descriptionLabel()->setFrame(
        ui::Rect(x0 + kLabelOffset, (stripHeight - kLabelHeight) / 2, labelWidth, kLabelHeight));
    // The button starts right where the label ends, at x0 + 17 + label width, with no gap.
    telButton()->setFrame(
        ui::Rect(x0 + kLabelOffset + labelWidth, (stripHeight - kButtonHeight) / 2, buttonWidth, kButtonHeight));
}
