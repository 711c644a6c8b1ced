#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMParentOpenAccountHandler;

// Step three, the end of opening an account for a parent: the step marks
// and the account opened, with the QR code to hand to the parent.
class QVMParentAccountStepThreeViewController : public KKTableViewController {
    FND_CLASS(QVMParentAccountStepThreeViewController, KKTableViewController)

public:
    QVMParentAccountStepThreeViewController() = default;

    std::shared_ptr<QVMParentOpenAccountHandler> handler;

    void viewDidLoad() override;
    void registerCell();
    // No row of the last step acts.
    void cellAction() {}
};
