#pragma once

#include "shell/base/KKTableViewController.h"

// The real-name form ("实名认证"). The callbacks are set by whoever opens it.
class QVMRealNameAuthenticatingViewController : public KKTableViewController {
    FND_CLASS(QVMRealNameAuthenticatingViewController, KKTableViewController)

public:
    QVMRealNameAuthenticatingViewController() = default;

    // Run after a successful identity check.
    Block certSuccessBlock;
    // Run by the back button instead of going back.
    Block cancelCertBlock;
    // Run by the skip row (after registration).
    Block skipBtnClickBlock;
    // Adds the skip row; set before the screen loads.
    bool fromRegister = false;

    void leftButtonClick() override;
};
