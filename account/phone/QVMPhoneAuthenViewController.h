#pragma once

#include "shell/base/QVMBaseViewController.h"

// Binding a phone right after a login ("手机认证"). Going back gives up the
// login: the user is logged out and the login flow closes.
class QVMPhoneAuthenViewController : public QVMBaseViewController {
    FND_CLASS(QVMPhoneAuthenViewController, QVMBaseViewController)

public:
    QVMPhoneAuthenViewController() = default;

    void viewDidLoad() override;
    void leftButtonClick() override;
};
