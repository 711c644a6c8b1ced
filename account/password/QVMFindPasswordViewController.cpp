/*
 * Step one of recovering a password by phone number. The screen is built from an interface file
 * registered when this file's statics initialise, and its outlets are kept in views_. viewDidLoad
 * wires the clear and next buttons through weak references, so the buttons never keep the screen
 * alive. Next validates the number, asks the service whether it exists, and the reply pushes the
 * SMS step carrying the number and this screen's purpose.
 */
#include "account/password/QVMFindPasswordViewController.h"

#include <nlohmann/json.hpp>

#include "account/common/QVMScreenInterface.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "account/register/QVMRegisterViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMFindPasswordViewController);

namespace {

// The call runs during static initialisation; the bool exists only to hold its result.
const bool kInterfaceRegistered =
    account::registerScreenInterface<QVMFindPasswordViewController>(QVMFindPasswordViewController::kInterfaceFile);

struct PurposeTexts {
    const char* title;
    const char* description;
};

// Only two purposes have texts. Any other purpose returns nullopt, and applyPurpose then leaves
// the title and description as they were.
std::optional<PurposeTexts> textsFor(QVMVerifyPurpose purpose) {
    if (purpose == QVMVerifyPurposeFindLoginPassword)
        return PurposeTexts{"找回登录密码", "您正在找回登录密码，请输入手机号完成认证"};
    if (purpose == QVMVerifyPurposeChangePhoneNew) return PurposeTexts{"更换认证手机", "请输入需要绑定的新手机号"};
    return std::nullopt;
}

} // namespace

std::vector<ui::ViewPtr> QVMFindPasswordViewController::buildInterface() {
    // Only the root goes back to the caller; the whole set stays in views_ so that the accessors
    // and actionFromNib reach the buttons and field.
    views_ = QVMPhoneEntryViews::build(true);
    return {views_.root};
}

void QVMFindPasswordViewController::loadView() { setView(account::loadScreenInterface(strongSelf(), kInterfaceFile)); }

void QVMFindPasswordViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    actionFromNib();
}

void QVMFindPasswordViewController::actionFromNib() {
    showLeftItemButton();
    std::weak_ptr<QVMFindPasswordViewController> weak = strongSelf();
    // The returned token is kept in a member for as long as the screen lives.
    textObserver_ = views_.watchClearButton();
    views_.closeButton->addTarget(self(), "closeButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->closeButtonClick();
    });
    views_.nextButton->addTarget(self(), "nextButton:", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->nextButton();
    });
    applyPurpose();
}

void QVMFindPasswordViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    applyPurpose();
}

// The purpose is set after the screen is made, so it is read again on appearing.
void QVMFindPasswordViewController::applyPurpose() {
    auto texts = textsFor(fromVC);
    if (!texts) return;
    setTitle(texts->title);
    // The title is always set, but the description only when the label exists.
    if (views_.descLabel) views_.descLabel->setText(texts->description);
}

void QVMFindPasswordViewController::closeButtonClick() {
    views_.phoneField->setText("");
    views_.closeButton->setHidden(true);
}

void QVMFindPasswordViewController::nextButton() {
    // The keyboard is dismissed first, before a hud or the next screen appears.
    view()->endEditing(true);
    const std::string phone = views_.phoneField->text();
    // A non-empty problem text stops here with a hud, and no request is sent.
    if (auto problem = QVMRegisterViewController::phoneProblem(phone)) {
        showHudWithText(*problem);
        return;
    }
    std::weak_ptr<QVMFindPasswordViewController> weak = strongSelf();
    // The number is captured by value, so the reply pushes the number that was checked even if the
    // field is edited while the request runs.
    QVMPhoneAuthenHandler::mobileExist(phone, [weak, phone](const json&, const std::optional<fnd::Error>& error) {
        if (auto s = weak.lock()) s->existReply(phone, error);
    });
}

// Any error counts as registered (a failed check included) and goes on.
void QVMFindPasswordViewController::existReply(const std::string& phone, const std::optional<fnd::Error>& error) {
    if (!error) {
        showHudWithText("该手机号没有注册");
        return;
    }
    // The next step inherits fromVC, so for example QVMVerifyPurposeChangePhoneNew carries over to
    // the SMS screen.
    auto next = std::make_shared<QVMRegisterStepTwoViewController>();
    next->phone = phone;
    next->fromVC = fromVC;
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
