/*
 * The last step of three account flows, chosen by fromVC: registration, resetting a forgotten
 * login password, and resetting the trade password. Each uses phone and verifyCode from the
 * earlier steps. The view comes from the registered interface file, and viewDidLoad wires the
 * password row's two buttons and the confirm button. okButtonClick checks the password locally and
 * sends the request for the purpose, and each reply handler hides the waiting indicator first.
 * After a successful registration, the screen stores the login, fetches the account overview and
 * then closes the flow or offers real-name certification, while blocking the way back.
 */
#include "account/register/QVMRegisterStepThreeViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMAccountViews.h"
#include "account/common/QVMScreenInterface.h"
#include "account/login/QVMLoginHandler.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMServiceHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "shell/base/QVMScreenClasses.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMRegisterStepThreeViewController);

namespace {

// Evaluated during static initialisation, so the interface file is registered before any screen
// loads it.
const bool kInterfaceRegistered = account::registerScreenInterface<QVMRegisterStepThreeViewController>(
    QVMRegisterStepThreeViewController::kInterfaceFile);

// The reply's message, when it is one.
void showMessage(QVMBaseViewController& screen, const json& reply) {
    // Shows nothing when the object has no "msg".
    if (reply.is_object() && reply.contains("msg")) screen.showHudWithValue(reply["msg"]);
}

// A reply object whose "retcode" reads 0; one without "retcode" reads 0 too
// (the client already passed it on a "resultCode" or "ret" of 0).
bool isRetcodeZero(const json& reply) { return reply.is_object() && fnd::jsonInteger(reply, "retcode") == 0; }

} // namespace

std::vector<ui::ViewPtr> QVMRegisterStepThreeViewController::buildInterface() {
    const auto size = gfx::Screen::main()->size();
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    auto row = ui::View::create(ui::Rect(0, 15, size.width, 50));
    row->setBackgroundColor(gfx::Color::whiteColor());
    // The field ends at width - 95. After it come the eye button at width - 90 and the clear
    // button at width - 45. Both buttons keep the 26-to-30-point size and sit roughly centred in
    // the 50-point row.
    passwordField_ = ui::TextField::create(ui::Rect(15, 0, size.width - 110, 50));
    passwordField_->setPlaceholder("请设置6-20位密码");
    passwordField_->setFont(gfx::Font::systemFont(15));
    passwordField_->setTextColor(ext::colorWithHEX(0x333333));
    row->addSubview(passwordField_);
    secureButton_ = ui::Button::create(ui::Rect(size.width - 90, 10, 30, 30));
    row->addSubview(secureButton_);
    closeButton_ = ui::Button::create(ui::Rect(size.width - 45, 12, 26, 26));
    closeButton_->setImage(gfx::Image::named("text_clear"), ui::ControlStateNormal);
    row->addSubview(closeButton_);
    root->addSubview(row);
    okButton_ = account::actionButton(ui::Rect(15, 95, size.width - 30, 44), "确定");
    root->addSubview(okButton_);
    return {root};
}

void QVMRegisterStepThreeViewController::loadView() {
    setView(account::loadScreenInterface(strongSelf(), kInterfaceFile));
}

void QVMRegisterStepThreeViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    actionFromNib();
}

void QVMRegisterStepThreeViewController::actionFromNib() {
    showLeftItemButton();
    // The counter, the secure entry and the closed-eye image start out together, so the first
    // toggle reveals the text.
    secureInteger = 0;
    passwordField_->setSecureTextEntry(true);
    secureButton_->setImage(gfx::Image::named("eye-close"), ui::ControlStateNormal);
    // Both buttons stay hidden until the field has text. The observer below then shows or hides
    // them together.
    secureButton_->setHidden(true);
    closeButton_->setHidden(true);
    std::weak_ptr<QVMRegisterStepThreeViewController> weak = strongSelf();
    secureButton_->addTarget(self(), "secureButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->secureButtonClick();
    });
    closeButton_->addTarget(self(), "closeButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->closeButtonClick();
    });
    okButton_->addTarget(self(), "okButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto s = weak.lock()) s->okButtonClick();
    });
    // The token is stored as a member so that the observation lasts as long as the screen.
    textObserver_ = account::showWhileFilled(passwordField_, {secureButton_, closeButton_});
}

void QVMRegisterStepThreeViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // Both login-password purposes share one title. Any other purpose keeps the title the screen
    // already had.
    if (fromVC == QVMVerifyPurposeRegister || fromVC == QVMVerifyPurposeFindLoginPassword)
        setTitle("设置登录密码");
    else if (fromVC == QVMVerifyPurposeResetTradePassword)
        setTitle("设置交易密码");
}

void QVMRegisterStepThreeViewController::secureButtonClick() {
    account::toggleSecureEntry(*passwordField_, *secureButton_, secureInteger);
}

void QVMRegisterStepThreeViewController::closeButtonClick() {
    passwordField_->setText("");
    secureButton_->setHidden(true);
    closeButton_->setHidden(true);
}

void QVMRegisterStepThreeViewController::okButtonClick() {
    // Ends editing first so that the keyboard is gone before any message or waiting indicator
    // appears.
    view()->endEditing(true);
    const std::string password = passwordField_->text();
    // Counted in UTF-16 units, as the input cells do, so the bounds treat a Chinese character as
    // one.
    const size_t length = fnd::text::utf16Length(password);
    if (length < kMinLength || length > kMaxLength) {
        showHudWithText("请输入正确的密码");
        return;
    }
    // Only the ASCII space is refused; other whitespace passes.
    if (password.find(' ') != std::string::npos) {
        showHudWithText("不可输入空格");
        return;
    }
    // Each reply block holds the screen strongly, so it stays alive until the reply arrives even
    // if it leaves the stack.
    auto screen = strongSelf();
    switch (fromVC) {
    case QVMVerifyPurposeRegister:
        showWaitingWithText(std::nullopt);
        HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kRegisterEvent));
        QVMLoginHandler::registerUser(phone, password, verifyCode,
                                      [screen](const json& reply, const std::optional<fnd::Error>& error) {
                                          screen->registerReply(reply, error);
                                      });
        break;
    case QVMVerifyPurposeFindLoginPassword:
        showWaitingWithText(std::nullopt);
        QVMLoginHandler::forgetPasswordWithPhone(phone, password, verifyCode,
                                                 [screen](const json& reply, const std::optional<fnd::Error>& error) {
                                                     screen->forgetPasswordReply(reply, error);
                                                 });
        break;
    case QVMVerifyPurposeResetTradePassword:
        showWaitingWithText(std::nullopt);
        QVMLoginHandler::resetTradePwd(password, verifyCode,
                                       [screen](const json& reply, const std::optional<fnd::Error>& error) {
                                           screen->resetTradeReply(reply, error);
                                       });
        break;
    default:
        // No request belongs to another purpose.
        break;
    }
}

// --- registration

void QVMRegisterStepThreeViewController::registerReply(const json& reply, const std::optional<fnd::Error>& error) {
    // Dismissed before anything else so that every path below, including the early returns, clears
    // it.
    dismissWait();
    if (error) {
        // An error with a reply object shows only its "msg", if any. An error without an object
        // shows the generic failure.
        if (reply.is_object()) showMessage(*this, reply);
        else showHudWithText("注册失败");
        return;
    }
    const json* data = fnd::jsonObject(reply, "data");
    if (!data) {
        showHudWithText("注册失败");
        return;
    }
    // A data object without a login token closes the flow without a message and without storing
    // anything.
    if (!data->contains("loginToken")) {
        closeFlow();
        return;
    }
    showHudWithText("注册成功");
    // The account exists and is logged in from here: the flow goes on to the
    // identity question or closes, never back to the spent SMS code.
    registered_ = true;
    // Both the custom left button and the system back button are removed. The check in
    // leftButtonClick also covers any other caller.
    hideLeftItemButton();
    navigationItem()->setHidesBackButton(true);
    storeUser(*data);
}

void QVMRegisterStepThreeViewController::leftButtonClick() {
    // After registration, going back would return to the spent code, so the request is dropped.
    if (registered_) return;
    QVMBaseViewController::leftButtonClick();
}

void QVMRegisterStepThreeViewController::storeUser(const json& data) {
    // The login data is stored before the overview is requested.
    QVMLoginHandler::storeLoginData(data);
    auto screen = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock([screen](const json& reply, const std::optional<fnd::Error>& error) {
        screen->accountInfoReply(reply, error);
    });
}

void QVMRegisterStepThreeViewController::accountInfoReply(const json& reply, const std::optional<fnd::Error>& error) {
    // Any failure, including a non-zero retcode, ends the logged-in state and returns to the root.
    // The login check avoids quitting a session that has already ended.
    if (error || !isRetcodeZero(reply)) {
        // A refused session (-401) has logged out already.
        if (QVMUser::sharedUser()->isLogin()) QVMUser::sharedUser()->quitLogin();
        popToRootViewController();
        return;
    }
    // An overview without its data changes nothing stored.
    QVMMyHandler::applyAccountOverview(reply, error);
    // The certification check runs only after the overview has been applied, because that is where
    // the stored certification state can change.
    certificated();
    // The push login's reply is ignored.
    QVMServiceHandler::loginWithPushWithBlock([](const json&, const std::optional<fnd::Error>&) {});
}

void QVMRegisterStepThreeViewController::certificated() {
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        closeFlow();
        return;
    }
    std::weak_ptr<QVMRegisterStepThreeViewController> weak = strongSelf();
    // The same delayed close is passed for all three callbacks, so whichever one runs, the flow
    // closes after kCloseDelay. A weak reference means a screen already gone is not closed.
    auto later = [weak] {
        if (auto s = weak.lock()) s->closeFlowLater();
    };
    showRegisterUserCert(later, later, later);
}

void QVMRegisterStepThreeViewController::closeFlow() { dismissViewControllerAnimated(true); }

void QVMRegisterStepThreeViewController::closeFlowLater() {
    auto screen = strongSelf();
    // The block holds the screen strongly, so the delayed dismissal still happens after other
    // references drop.
    fnd::MainQueue::after(kCloseDelay, [screen] { screen->closeFlow(); });
}

// --- forgotten login password

void QVMRegisterStepThreeViewController::forgetPasswordReply(const json& reply, const std::optional<fnd::Error>& error) {
    dismissWait();
    if (error) {
        if (reply.is_object()) showMessage(*this, reply);
        else showHudWithText("登录密码设置失败");
        return;
    }
    // Only the service's word is a success; an end without a reply is none.
    if (!reply.is_object()) {
        showHudWithText("登录密码设置失败");
        return;
    }
    // A reply object with a non-zero retcode ends the flow here with no message and no navigation.
    if (!isRetcodeZero(reply)) return;
    showHudWithText("登录密码设置成功");
    popToRootViewController();
}

// --- trade password reset

void QVMRegisterStepThreeViewController::resetTradeReply(const json& reply, const std::optional<fnd::Error>& error) {
    dismissWait();
    if (error) {
        if (reply.is_object()) showMessage(*this, reply);
        else showHudWithText("重置密码错误");
        return;
    }
    if (!isRetcodeZero(reply)) {
        showHudWithText("重置交易密码失败");
        return;
    }
    showHudWithText("重置交易密码成功");
    // Returns to the topmost trade-password screen in this navigation stack instead of to the
    // root.
    popToTopMost(navigationController(), screen::QVMTradePasswordViewController());
}
