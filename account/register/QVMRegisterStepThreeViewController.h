#pragma once

#include <optional>
#include <string>

#include "account/register/QVMVerifyPurpose.h"
#include "shell/base/QVMBaseViewController.h"

// The set-password step after a verified code. For now only its title, which
// follows the purpose, and what the SMS step hands it.
class QVMRegisterStepThreeViewController : public QVMBaseViewController {
    FND_CLASS(QVMRegisterStepThreeViewController, QVMBaseViewController)

public:
    QVMRegisterStepThreeViewController() = default;

    std::optional<std::string> verifyCode;
    std::optional<std::string> phone;
    QVMVerifyPurpose fromVC = QVMVerifyPurposeRegister;

    void viewWillAppear(bool animated) override;
};
