#pragma once

#include "shell/base/QVMBaseViewController.h"

// Quick registration, step 1 ("快速注册").
class QVMRegisterViewController : public QVMBaseViewController {
    FND_CLASS(QVMRegisterViewController, QVMBaseViewController)

public:
    QVMRegisterViewController() = default;
};
