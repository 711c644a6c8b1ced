#pragma once

#include <functional>
#include <memory>

#include "shell/base/QVMBaseViewController.h"

// The native login screen. Its presenter sets the callbacks: success when the
// whole login (with the steps after it) has finished, cancel when the user
// closes the screen (H5 logins only).
class QVMLoginViewController : public QVMBaseViewController {
    FND_CLASS(QVMLoginViewController, QVMBaseViewController)

public:
    QVMLoginViewController() = default;

    Block loginSuccessBlock;
    Block loginCancelBlock;
};
