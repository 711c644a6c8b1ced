#include "account/register/QVMRegisterStepThreeViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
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
#include "platform/ui/TextField.h"
#include "shell/base/QVMScreenClasses.h"

using nlohmann::json;

FND_REGISTER_CLASS(QVMRegisterStepThreeViewController);

namespace {

const bool kInterfaceRegistered = account::registerScreenInterface<QVMRegisterStepThreeViewController>(
    QVMRegisterStepThreeViewController::kInterfaceFile);

// The reply's message, when it is one.
void showMessage(QVMBaseViewController& screen, const json& reply) {
    if (reply.is_object() && reply.contains("msg")) screen.showHudWithValue(reply["msg"]);
}

// A reply object whose "retcode" reads 0.
bool isRetcodeZero(const json& reply) {
    return reply.is_object() && reply.contains("retcode") && fnd::jsonToInteger(reply["retcode"]) == 0;
}

std::optional<std::string> text(const json& data, const char* key) {
    auto it = data.find(key);
    return it == data.end() ? std::nullopt : fnd::jsonToString(*it);
}

} // namespace

std::vector<ui::ViewPtr> QVMRegisterStepThreeViewController::buildInterface() {
    const auto size = gfx::Screen::main()->size();
    auto root = ui::View::create(ui::Rect(0, 0, size.width, size.height));
    auto row = ui::View::create(ui::Rect(0, 15, size.width, 50));
    row->setBackgroundColor(gfx::Color::whiteColor());
    passwordField_ = ui::TextField::create(ui::Rect(15, 0, size.width - 110, 50));
    passwordField_->setPlaceholder("请设置6-20位密码");
    passwordField_->setFont(gfx::Font::systemFont(15));
    passwordField_->setTextColor(ext::colorWithHEX(0x333333));
    row->addSubview(passwordField_);
    secureButton_ = ui::Button::create(ui::Rect(size.width - 90, 10, 30, 30));
    row->addSubview(secureButton_);
    closeButton_ = ui::Button::create(ui::Rect(size.width - 45, 12, 26, 26));
    closeButton_->setImage(gfx::Image::named("closed"), ui::ControlStateNormal);
    row->addSubview(closeButton_);
    root->addSubview(row);
    okButton_ = ui::Button::create(ui::Rect(15, 95, size.width - 30, 44));
    okButton_->setTitle("确定", ui::ControlStateNormal);
    okButton_->setTitleColor(gfx::Color::whiteColor(), ui::ControlStateNormal);
    okButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
    okButton_->setBackgroundColor(ext::colorWithHEX(0xF56B67));
    okButton_->layer()->setCornerRadius(5);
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
    secureInteger = 0;
    passwordField_->setSecureTextEntry(true);
    secureButton_->setImage(gfx::Image::named("eye-close"), ui::ControlStateNormal);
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
    std::weak_ptr<ui::TextField> field = passwordField_;
    textObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        ui::TextField::textDidChangeNotification, [weak, field](const fnd::Notification& n) {
            auto sender = std::any_cast<std::shared_ptr<ui::TextField>>(&n.object);
            auto s = weak.lock();
            if (!s || !sender || *sender != field.lock()) return;
            const bool empty = (*sender)->text().empty();
            s->secureButton_->setHidden(empty);
            s->closeButton_->setHidden(empty);
        });
}

void QVMRegisterStepThreeViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (fromVC == QVMVerifyPurposeRegister || fromVC == QVMVerifyPurposeFindLoginPassword)
        setTitle("设置登录密码");
    else if (fromVC == QVMVerifyPurposeResetTradePassword)
        setTitle("设置交易密码");
}

void QVMRegisterStepThreeViewController::secureButtonClick() {
    ++secureInteger;
    const bool plain = secureInteger % 2 == 1;
    secureButton_->setImage(gfx::Image::named(plain ? "eye-open" : "eye-close"), ui::ControlStateNormal);
    // Out and back in, so the text redraws in the new mode.
    const std::string typed = passwordField_->text();
    passwordField_->setText("");
    passwordField_->setSecureTextEntry(!plain);
    passwordField_->setText(typed);
}

void QVMRegisterStepThreeViewController::closeButtonClick() {
    passwordField_->setText("");
    secureButton_->setHidden(true);
    closeButton_->setHidden(true);
}

void QVMRegisterStepThreeViewController::okButtonClick() {
    view()->endEditing(true);
    const std::string password = passwordField_->text();
    const size_t length = fnd::text::utf16Length(password);
    if (length < kMinLength || length > kMaxLength) {
        showHudWithText("请输入正确的密码");
        return;
    }
    if (password.find(' ') != std::string::npos) {
        showHudWithText("不可输入空格");
        return;
    }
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
    dismissWait();
    if (error) {
        if (reply.is_object()) showMessage(*this, reply);
        else showHudWithText("注册失败");
        return;
    }
    const json* data = fnd::jsonObject(reply, "data");
    if (!data) {
        showHudWithText("注册失败");
        return;
    }
    if (!data->contains("loginToken")) {
        closeFlow();
        return;
    }
    showHudWithText("注册成功");
    storeUser(*data);
}

void QVMRegisterStepThreeViewController::storeUser(const json& data) {
    auto user = QVMUser::sharedUser();
    user->setUserId(text(data, "passportId"));
    user->setUserName(text(data, "userName"));
    user->setLoginToken(text(data, "loginToken"));
    user->setAccessToken(text(data, "accessToken"));
    user->setPhone(text(data, "mobile"));
    auto need = data.find("isNeedComplete");
    user->setIsNeedComplete(need == data.end() ? std::nullopt : fnd::jsonToInteger(*need));
    if (data.contains("PURSE")) user->setPurse(text(data, "PURSE"));
    if (data.contains("purseid")) user->setPurseId(text(data, "purseid"));
    if (data.contains("pursesign")) user->setPursesign(text(data, "pursesign"));
    if (data.contains("pursetimestamp")) user->setPursetimestamp(text(data, "pursetimestamp"));

    auto screen = strongSelf();
    QVMMyHandler::getAccountInfoWithBlock([screen](const json& reply, const std::optional<fnd::Error>& error) {
        screen->accountInfoReply(reply, error);
    });
}

void QVMRegisterStepThreeViewController::accountInfoReply(const json& reply, const std::optional<fnd::Error>& error) {
    if (error || !isRetcodeZero(reply)) {
        QVMUser::sharedUser()->quitLogin();
        popToRootViewController();
        return;
    }
    // An overview without its data changes nothing stored.
    QVMMyHandler::applyAccountOverview(reply, error);
    certificated();
    QVMServiceHandler::loginWithPushWithBlock([](const json&, const std::optional<fnd::Error>&) {});
}

void QVMRegisterStepThreeViewController::certificated() {
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        closeFlow();
        return;
    }
    std::weak_ptr<QVMRegisterStepThreeViewController> weak = strongSelf();
    auto later = [weak] {
        if (auto s = weak.lock()) s->closeFlowLater();
    };
    showRegisterUserCert(later, later, later);
}

void QVMRegisterStepThreeViewController::closeFlow() { dismissViewControllerAnimated(true); }

void QVMRegisterStepThreeViewController::closeFlowLater() {
    auto screen = strongSelf();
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
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isKindOfClass(screen::QVMTradePasswordViewController())) {
            nav->popToViewController(*it, true);
            return;
        }
    }
}
