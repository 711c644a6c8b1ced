#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/register/QVMVerifyPurpose.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"

namespace ui {
class Button;
class TextField;
} // namespace ui

// The set-password step after a verified SMS code: by purpose it registers
// the account (0), sets a new login password (1) or resets the trade
// password (5).
class QVMRegisterStepThreeViewController : public QVMBaseViewController {
    FND_CLASS(QVMRegisterStepThreeViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMRegisterStepThreeViewController";
    static constexpr const char* kRegisterEvent = "zoq_click_zc_3";
    static constexpr size_t kMinLength = 6;
    static constexpr size_t kMaxLength = 20;
    // Leaving the real-name page closes the flow this much later.
    static constexpr double kCloseDelay = 1.0;

    QVMRegisterStepThreeViewController() = default;

    // Set by the SMS step.
    std::optional<std::string> verifyCode;
    std::optional<std::string> phone;
    QVMVerifyPurpose fromVC = QVMVerifyPurposeRegister;
    long long secureInteger = 0;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void okButtonClick();
    // No way back once the account is registered.
    void leftButtonClick() override;
    void secureButtonClick();
    void closeButtonClick();

    const std::shared_ptr<ui::TextField>& passwordField() const { return passwordField_; }
    const std::shared_ptr<ui::Button>& secureButton() const { return secureButton_; }
    const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }

    // The interface file's views, with this screen's outlets filled.
    std::vector<ui::ViewPtr> buildInterface();

private:
    std::shared_ptr<QVMRegisterStepThreeViewController> strongSelf() {
        return std::static_pointer_cast<QVMRegisterStepThreeViewController>(self());
    }
    void actionFromNib();
    void registerReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void storeUser(const nlohmann::json& data);
    void accountInfoReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void certificated();
    void forgetPasswordReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void resetTradeReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    // Closes the presented flow (the login's navigation).
    void closeFlow();
    void closeFlowLater();

    std::shared_ptr<ui::TextField> passwordField_;
    std::shared_ptr<ui::Button> secureButton_, okButton_, closeButton_;
    fnd::ObserverToken textObserver_;
    bool registered_ = false;
};
