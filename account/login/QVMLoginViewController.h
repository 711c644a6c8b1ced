#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "shell/base/QVMBaseViewController.h"

class QVMMyInfoModel;
namespace ui {
class Button;
class ImageView;
} // namespace ui

// The native login screen. Its presenter sets the callbacks: success when the
// whole login (with the steps after it) has finished, cancel when the user
// closes the screen (H5 logins only). It takes a name, a password and, once
// the service asks for it, a picture captcha; stores the session; fetches
// the account overview; then leads to phone binding or the gesture offer.
class QVMLoginViewController : public QVMBaseViewController, public ui::TextFieldDelegate {
    FND_CLASS(QVMLoginViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMLoginViewController";
    static constexpr const char* kLoginSuccessNotification = "loginSuccessBlock";
    static constexpr const char* kGestureIntervalKey = "gesture_interval";
    static constexpr const char* kCaptchaPath = "/register/service/create?v=";
    // Seconds since 1970 of the platform's reference date (2001-01-01).
    static constexpr double kReferenceDate = 978307200.0;
    // A gesture offer comes back after a skip older than this.
    static constexpr long long kGestureOfferInterval = 86400;
    static constexpr double kButtonTopWithoutCaptcha = 37;
    static constexpr double kButtonTopWithCaptcha = 97;
    static constexpr double kLogoTopAtRest = 40;
    static constexpr double kLogoTopEditing = -60;
    static constexpr double kLogoAnimation = 0.25;
    static constexpr const char* kLoginEvent = "zoq_click_dl";
    static constexpr const char* kRegisterEvent = "zoq_click_dl_zc";
    static constexpr const char* kForgetEvent = "zoq_click_dl_wjmm";

    enum Tag { kSecurityTag = 1, kLoginTag = 2, kRegisterTag = 3, kForgetTag = 4, kNameCloseTag = 9, kPasswordCloseTag = 10 };

    QVMLoginViewController() = default;

    Block loginSuccessBlock;
    Block loginCancelBlock;
    std::shared_ptr<QVMMyInfoModel> userInfoModel;
    long long secureInteger = 0;

    void loadView() override;
    void viewDidLoad() override;
    void leftButtonClick() override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    void buttonClick(int tag);
    void closeButtonClick(int tag);
    void phoneCloseButtonClick();
    void verifyImageButton();
    void touchView();
    void loginAction();

    // The captcha row: shown for good once the service asks; every showing loads a new image.
    bool isVerifyImageShown() const;
    void showVerifyImage();
    void hideVerifyImage();
    void refreshVerifyImage();
    // The address of the next captcha image.
    static std::string verifyImageURL();

    // Outlets.
    const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }
    const std::shared_ptr<ui::TextField>& userNameField() const { return userNameField_; }
    const std::shared_ptr<ui::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<ui::TextField>& imageField() const { return imageField_; }
    const std::shared_ptr<ui::Button>& securityButton() const { return securityButton_; }
    const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
    const std::shared_ptr<ui::Button>& quickRegister() const { return quickRegister_; }
    const std::shared_ptr<ui::Button>& forgetPassword() const { return forgetPassword_; }
    const std::shared_ptr<ui::Button>& nameCloseButton() const { return nameCloseButton_; }
    const std::shared_ptr<ui::Button>& passwordCloseButton() const { return passwordCloseButton_; }
    const std::shared_ptr<ui::Button>& closeBtn() const { return closeBtn_; }
    const ui::ViewPtr& picView() const { return picView_; }
    const std::shared_ptr<ui::Button>& verifyImageButtonView() const { return verifyImageButton_; }
    const ui::LayoutConstraintPtr& buttonTopConstraint() const { return buttonTopConstraint_; }
    const ui::LayoutConstraintPtr& logoTopConstraint() const { return logoTopConstraint_; }

    // The interface file's views, with this screen's outlets filled.
    std::vector<ui::ViewPtr> buildInterface();

private:
    std::shared_ptr<QVMLoginViewController> strongSelf() {
        return std::static_pointer_cast<QVMLoginViewController>(self());
    }
    void actionFromNib();
    void textChanged(const std::shared_ptr<ui::TextField>& field);
    void checkLogin();
    void login();
    void loginReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void storeUserInfomation(const nlohmann::json& data);
    void accountInfoReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void actionAfterLogin();
    void gestureSetting();
    void moveLogo(double constant);
    void pushScreen(const ui::ViewControllerPtr& screen);

    std::shared_ptr<ui::ImageView> logoImageView_;
    std::shared_ptr<ui::TextField> userNameField_, passwordField_, imageField_;
    std::shared_ptr<ui::Button> securityButton_, loginButton_, quickRegister_, forgetPassword_;
    std::shared_ptr<ui::Button> nameCloseButton_, passwordCloseButton_, closeBtn_, verifyImageButton_;
    ui::ViewPtr picView_;
    ui::LayoutConstraintPtr buttonTopConstraint_, logoTopConstraint_;
    std::vector<fnd::ObserverToken> observers_;
};
