/*
 * Runs the first registration screen. phoneProblem checks the typed number locally, then the
 * service is asked whether it already exists, and the SMS step is pushed for registration only
 * when that check ends without an error. The shared phone-entry views supply the field, the clear
 * button and the next button; this screen adds the link to the registration agreement.
 */
#include "account/register/QVMRegisterViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMScreenInterface.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/register/QVMPhoneEntryViews.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "core/services/HTObservePointRecoder.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "shell/web/QVMHTMLViewController.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMRegisterViewController);

namespace {
const bool kInterfaceRegistered =
    account::registerScreenInterface<QVMRegisterViewController>(QVMRegisterViewController::kInterfaceFile);
} // namespace

// Returns the text to show, or nothing when the number may go on. Emptiness is checked first, so
// an empty field gets "请填写手机号码" rather than the format message.
std::optional<std::string> QVMRegisterViewController::phoneProblem(const std::string& phone) {
    if (phone.empty()) return "请填写手机号码";
    if (!ext::isValidateTelPhoneNum(phone)) return "输入的手机号码不正确";
    return std::nullopt;
}

std::vector<ui::ViewPtr> QVMRegisterViewController::buildInterface() {
    views_ = QVMPhoneEntryViews::build(false);
    // Kept as ruleButton_ so actionFromNib can attach its handler.
    ruleButton_ = views_.addLinkButton("注册即表示同意《注册协议》");
    return {views_.root};
}

void QVMRegisterViewController::loadView() { setView(account::loadScreenInterface(strongSelf(), kInterfaceFile)); }

void QVMRegisterViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle(kTitle);
    actionFromNib();
}

void QVMRegisterViewController::actionFromNib() {
    views_.phoneField->setKeyboardType(ui::KeyboardType::NumberPad);
    views_.phoneField->setDelegate(strongSelf());
    showLeftItemButton();
    // Handlers capture a weak pointer, so taps after the screen is released are ignored.
    std::weak_ptr<QVMRegisterViewController> weak = strongSelf();
    textObserver_ = views_.watchClearButton();
    views_.closeButton->addTarget(self(), "textCloseButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->textCloseButtonClick();
    });
    views_.nextButton->addTarget(self(), "nextButton:", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->nextButton();
    });
    ruleButton_->addTarget(self(), "ruleButton:", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->ruleButton();
    });
}

void QVMRegisterViewController::textCloseButtonClick() {
    views_.phoneField->setText("");
    views_.closeButton->setHidden(true);
}

void QVMRegisterViewController::nextButton() {
    view()->endEditing(true);
    const std::string phone = views_.phoneField->text();
    if (auto problem = phoneProblem(phone)) {
        showHudWithText(*problem);
        return;
    }
    // The wait stays up until existReply dismisses it; if the screen is gone by the time the reply
    // arrives, the reply is dropped.
    showWaitingWithText(std::nullopt);
    std::weak_ptr<QVMRegisterViewController> weak = strongSelf();
    // The phone is captured by value, so step two gets the number that was checked, even if the
    // field changes meanwhile.
    QVMPhoneAuthenHandler::mobileExist(phone, [weak, phone](const json& reply, const std::optional<fnd::Error>& error) {
        if (auto s = weak.lock()) s->existReply(phone, reply, error);
    });
}

void QVMRegisterViewController::existReply(const std::string& phone, const json& reply,
                                           const std::optional<fnd::Error>& error) {
    // Dismissed first, on every outcome.
    dismissWait();
    if (error) {
        // Registered already, or the check failed: the service's wording, if any.
        if (reply.is_object() && reply.contains("msg")) showHudWithValue(reply["msg"]);
        return;
    }
    // Any end without an error counts as not yet registered; the reply's content is not read.
    nextStep(phone);
}

void QVMRegisterViewController::nextStep(const std::string& phone) {
    // The event is recorded before the push, even when there is no navigation controller to push
    // onto.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kNextEvent));
    auto next = std::make_shared<QVMRegisterStepTwoViewController>();
    next->phone = phone;
    next->fromVC = QVMVerifyPurposeRegister;
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void QVMRegisterViewController::ruleButton() {
    // Opens the registration agreement page on the same navigation stack.
    auto page = std::make_shared<QVMHTMLViewController>();
    page->url = QVMHTMLViewController::registerAgreementHTML();
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
