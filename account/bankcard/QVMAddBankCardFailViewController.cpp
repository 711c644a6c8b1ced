/*
 * Shows the screen for a card that could not be bound: an icon, two centred labels, a done button
 * and a bordered hotline button. buildInterface lays out the views and keeps both buttons in
 * members. loadView hands itself and kInterfaceFile to account::loadScreenInterface; the type is
 * registered under that name during static initialisation. viewDidLoad then wires the buttons, so
 * both members must already be set by then. Done pops to the top-most card list, and the other
 * button offers a hotline call.
 */
#include "account/bankcard/QVMAddBankCardFailViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/common/QVMAccountForms.h"
#include "account/common/QVMAccountViews.h"
#include "account/common/QVMScreenInterface.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMAddBankCardFailViewController);

namespace {
// Runs during static initialisation and ties this type to kInterfaceFile for loadScreenInterface.
const bool kInterfaceRegistered = account::registerScreenInterface<QVMAddBankCardFailViewController>(
    QVMAddBankCardFailViewController::kInterfaceFile);

// The label spans from x 15 to width − 15; zero lines lets the text wrap inside the given height.
std::shared_ptr<ui::Label> centredLabel(double y, double width, double height, double size, uint32_t hex,
                                        const std::string& text) {
    auto label = ui::Label::create(ui::Rect(15, y, width - 30, height));
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ext::colorWithHEX(hex));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(0);
    label->setText(text);
    return label;
}
} // namespace

std::vector<ui::ViewPtr> QVMAddBankCardFailViewController::buildInterface() {
    (void)kInterfaceRegistered;
    const auto size = gfx::Screen::main()->size();
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    // The 60-point icon is centred: a 375-wide screen puts it at x 157.5.
    auto icon = ui::ImageView::create(ui::Rect((size.width - 60) / 2, 50, 60, 60));
    icon->setImage(gfx::Image::named("bankcard_fail"));
    root->addSubview(icon);
    root->addSubview(centredLabel(125, size.width, 24, 18, 0x37434F, "银行卡添加失败"));
    root->addSubview(centredLabel(155, size.width, 40, 13, 0xA5A5A5, "请核对银行卡信息和验证码后重试，或联系客服"));
    // The buttons stack at y 220 and y 276, leaving 12 points between the two 44-high buttons.
    finishedButton_ = account::actionButton(ui::Rect(15, 220, size.width - 30, 44), "完成");
    root->addSubview(finishedButton_);
    callButton_ = ui::Button::create(ui::Rect(15, 276, size.width - 30, 44));
    callButton_->setTitle("联系客服", ui::ControlStateNormal);
    callButton_->setTitleColor(ext::colorWithHEX(0xF56B67), ui::ControlStateNormal);
    callButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    callButton_->setBackgroundColor(ui::Color::whiteColor());
    callButton_->layer()->setBorderWidth(1);
    callButton_->layer()->setBorderColor(ext::colorWithHEX(0xF56B67));
    callButton_->layer()->setCornerRadius(5);
    root->addSubview(callButton_);
    return {root};
}

void QVMAddBankCardFailViewController::loadView() {
    setView(account::loadScreenInterface(std::static_pointer_cast<QVMAddBankCardFailViewController>(self()),
                                         kInterfaceFile));
}

void QVMAddBankCardFailViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(ext::defaultColor());
    // The targets hold only a weak pointer, so the buttons do not keep the screen alive, and a
    // click after the screen is released does nothing.
    std::weak_ptr<QVMAddBankCardFailViewController> weak =
        std::static_pointer_cast<QVMAddBankCardFailViewController>(self());
    finishedButton_->addTarget(self(), "finishButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->finishButtonClick();
    });
    callButton_->addTarget(self(), "callPhoneClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->callPhoneClick();
    });
}

void QVMAddBankCardFailViewController::finishButtonClick() { popToCardList(navigationController()); }

void QVMAddBankCardFailViewController::callPhoneClick() { account::offerHotlineCall(*this); }

// Matches by the card list's class info, so any card list on the stack can be the target.
bool QVMAddBankCardFailViewController::popToCardList(const std::shared_ptr<ui::NavigationController>& nav) {
    return popToTopMost(nav, QVMMyBankCardListViewController::classInfo());
}
