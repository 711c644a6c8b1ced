/*
 * Builds the phone-entry layout that the two first-step screens share and returns the views as a
 * struct of shared pointers. The layout has an optional grey description, a white row with the
 * phone field and a hidden clear button, and the "下一步" action button below it. The caller keeps
 * the struct, can add a link button under the action button, and must hold the token from
 * watchClearButton for the clear button to follow the field.
 */
#include "account/register/QVMPhoneEntryViews.h"

#include <any>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMAccountViews.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"

namespace {
constexpr double kRowHeight = 50;
constexpr double kMargin = 15;
} // namespace

QVMPhoneEntryViews QVMPhoneEntryViews::build(bool withDescription) {
    QVMPhoneEntryViews v;
    const auto size = gfx::Screen::main()->size();
    v.root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    double y = 15;
    // The description takes 30 points of height, so everything below moves down. Without it the
    // row spans y 15 to 65 and the button starts at 95; with it they are at 45 to 95 and 125.
    if (withDescription) {
        v.descLabel = ui::Label::create(ui::Rect(kMargin, y, size.width - 2 * kMargin, 20));
        v.descLabel->setFont(gfx::Font::systemFont(14));
        v.descLabel->setTextColor(ext::colorWithHEX(0x999999));
        v.descLabel->setText("请输入手机号");
        v.root->addSubview(v.descLabel);
        y += 30;
    }
    auto row = ui::View::create(ui::Rect(0, y, size.width, kRowHeight));
    row->setBackgroundColor(gfx::Color::whiteColor());
    // The field ends at width - 55, leaving room for the 26-point clear button at width - 45. The
    // button's y of 12 centres it in the 50-point row, since (50 - 26) / 2 = 12.
    v.phoneField = ui::TextField::create(ui::Rect(kMargin, 0, size.width - 70, kRowHeight));
    v.phoneField->setPlaceholder("请输入手机号码");
    v.phoneField->setFont(gfx::Font::systemFont(15));
    v.phoneField->setTextColor(ext::colorWithHEX(0x333333));
    row->addSubview(v.phoneField);
    v.closeButton = ui::Button::create(ui::Rect(size.width - 45, 12, 26, 26));
    v.closeButton->setImage(gfx::Image::named("text_clear"), ui::ControlStateNormal);
    v.closeButton->setHidden(true);
    row->addSubview(v.closeButton);
    v.root->addSubview(row);

    v.nextButton = account::actionButton(ui::Rect(kMargin, y + kRowHeight + 30, size.width - 2 * kMargin, 44), "下一步");
    v.root->addSubview(v.nextButton);
    return v;
}

std::shared_ptr<ui::Button> QVMPhoneEntryViews::addLinkButton(const std::string& title) const {
    const auto below = nextButton->frame();
    // Placed 15 points below the action button's bottom and with the same width. The position is
    // taken from the button's frame when this is called.
    auto link = ui::Button::create(ui::Rect(below.x(), below.maxY() + 15, below.width(), 30));
    link->setTitle(title, ui::ControlStateNormal);
    link->setTitleColor(ext::colorWithHEX(0x1D9BE7), ui::ControlStateNormal);
    link->titleLabel()->setFont(gfx::Font::systemFont(13));
    root->addSubview(link);
    return link;
}

fnd::ObserverToken QVMPhoneEntryViews::watchClearButton() const {
    // The returned token must be kept, as the attribute on the declaration requires.
    return account::showWhileFilled(phoneField, {closeButton});
}
