#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/register/QVMVerifyPurpose.h"
#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"

namespace fnd {
class Timer;
}
namespace ui {
class Button;
class Label;
class TextField;
} // namespace ui

// The SMS-code step of every flow that proves a phone number: it sends a code
// on each appearance, counts 60 seconds down before another may be asked
// for (offering a voice call at 40), and on "确定" makes the purpose's request.
class QVMRegisterStepTwoViewController : public QVMBaseViewController {
    FND_CLASS(QVMRegisterStepTwoViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMRegisterStepTwoViewController";
    static constexpr long kCountdownSeconds = 60;
    static constexpr long kVoiceOfferAt = 40;
    static constexpr double kTickInterval = 1.0;
    static constexpr double kCloseDelay = 1.0;
    static constexpr uint32_t kActiveColor = 0xF56B67;
    static constexpr uint32_t kBorderColor = 0xB3B3B3;
    static constexpr const char* kIdleTitle = "获取验证码";
    static constexpr const char* kVerifiedEvent = "zoq_click_zc_2";
    static constexpr const char* kBindEvent = "zoq_click_bqsjh_qr";
    // The account-details screen the phone change returns to.
    static constexpr const char* kAccountInfoScreen = "QVMAccountInfoViewController";

    QVMRegisterStepTwoViewController() = default;
    ~QVMRegisterStepTwoViewController() override;

    // Set by the opener before the push.
    std::optional<std::string> phone;
    QVMVerifyPurpose fromVC = QVMVerifyPurposeRegister;
    // Purpose 4: the trade password's MD5, handed on as it is.
    std::optional<std::string> tradePassword;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Asks for a code and starts the countdown.
    void buttonClick();
    void voiceButton();
    void okButtonClick();
    void phoneCloseButtonClick();
    void timeAction();
    long timeCount() const { return timeCount_; }
    void setTimeCount(long count);

    const std::shared_ptr<ui::Label>& reminderLabel() const { return reminderLabel_; }
    const std::shared_ptr<ui::TextField>& validateLabel() const { return validateLabel_; }
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::shared_ptr<ui::Button>& resendButton() const { return resendButton_; }
    const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }
    const ui::ViewPtr& voiceVerify() const { return voiceVerify_; }
    const ui::ViewPtr& afterSendVoiceView() const { return afterSendVoiceView_; }

    // The interface file's views, with this screen's outlets filled.
    std::vector<ui::ViewPtr> buildInterface();

private:
    std::shared_ptr<QVMRegisterStepTwoViewController> strongSelf() {
        return std::static_pointer_cast<QVMRegisterStepTwoViewController>(self());
    }
    const std::shared_ptr<fnd::Timer>& timer();
    void actionFromNib();
    void nextStep(const std::string& code);
    // The change went through: said and closed on the flow of the tap, which
    // outlives this step when the user goes back before the answer.
    void phoneChanged(const QVMFlow& flow);
    static void backToAccountInfoViewController(const QVMFlow& flow);

    std::shared_ptr<fnd::Timer> timer_;
    long timeCount_ = 0;
    std::shared_ptr<ui::Label> reminderLabel_;
    std::shared_ptr<ui::TextField> validateLabel_;
    std::shared_ptr<ui::Button> closeButton_, resendButton_, okButton_, voiceButton_;
    ui::ViewPtr voiceVerify_, afterSendVoiceView_;
    fnd::ObserverToken textObserver_;
};
