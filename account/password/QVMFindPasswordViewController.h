#pragma once

#include "account/register/QVMVerifyPurpose.h"
#include "shell/base/QVMBaseViewController.h"

// Step 1 of a forgotten login password: the phone number. For now only its
// title, which follows the purpose.
class QVMFindPasswordViewController : public QVMBaseViewController {
    FND_CLASS(QVMFindPasswordViewController, QVMBaseViewController)

public:
    QVMFindPasswordViewController() = default;

    QVMVerifyPurpose fromVC = QVMVerifyPurposeFindLoginPassword;

    void viewWillAppear(bool animated) override;
};
