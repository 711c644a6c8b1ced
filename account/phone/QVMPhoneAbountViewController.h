#pragma once

#include <optional>
#include <string>

#include "account/register/QVMVerifyPurpose.h"
#include "shell/base/QVMBaseViewController.h"

// The new number of a phone change ("修改认证手机"), after the old number or
// the trade password was proven. For now only its title and what its opener
// hands it.
class QVMPhoneAbountViewController : public QVMBaseViewController {
    FND_CLASS(QVMPhoneAbountViewController, QVMBaseViewController)

public:
    QVMPhoneAbountViewController() = default;

    QVMVerifyPurpose fromVC = QVMVerifyPurposeVerifyOldPhone;
    // Purpose 4: the trade password's MD5, handed on as it is.
    std::optional<std::string> tradePassword;

    void viewDidLoad() override;
};
