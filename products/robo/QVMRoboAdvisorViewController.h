#pragma once

#include "shell/base/QVMBaseViewController.h"

// The smart tab's root ("智能"). For now it refreshes the robo-advisor switch
// each time it appears.
class QVMRoboAdvisorViewController : public QVMBaseViewController {
    FND_CLASS(QVMRoboAdvisorViewController, QVMBaseViewController)

public:
    QVMRoboAdvisorViewController() = default;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
