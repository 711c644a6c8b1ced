#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "account/register/QVMPhoneEntryViews.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "shell/base/QVMBaseViewController.h"

namespace ui {
class Button;
}

// Quick registration, step 1 ("快速注册"): a mobile number that nobody has
// registered leads on to the SMS step.
class QVMRegisterViewController : public QVMBaseViewController, public ui::TextFieldDelegate {
    FND_CLASS(QVMRegisterViewController, QVMBaseViewController)

public:
    static constexpr const char* kInterfaceFile = "QVMRegisterViewController";
    static constexpr const char* kTitle = "快速注册";
    static constexpr const char* kNextEvent = "zoq_click_zc_1";

    QVMRegisterViewController() = default;

    // The check both step-1 screens make before asking the service: the
    // message for an empty or invalid number, none for a good one.
    static std::optional<std::string> phoneProblem(const std::string& phone);

    void loadView() override;
    void viewDidLoad() override;

    void nextButton();
    void ruleButton();
    void textCloseButtonClick();

    const std::shared_ptr<ui::TextField>& phoneField() const { return views_.phoneField; }
    const std::shared_ptr<ui::Button>& nextButtonView() const { return views_.nextButton; }
    const std::shared_ptr<ui::Button>& textCloseButton() const { return views_.closeButton; }

    // The interface file's views, with this screen's outlets filled.
    std::vector<ui::ViewPtr> buildInterface();

private:
    std::shared_ptr<QVMRegisterViewController> strongSelf() {
        return std::static_pointer_cast<QVMRegisterViewController>(self());
    }
    void actionFromNib();
    void existReply(const std::string& phone, const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void nextStep(const std::string& phone);

    QVMPhoneEntryViews views_;
    std::shared_ptr<ui::Button> ruleButton_;
    fnd::ObserverToken textObserver_;
};
