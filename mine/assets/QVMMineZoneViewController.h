#pragma once

#include "shell/base/QVMBaseViewController.h"

// An empty screen of the mine area: the base screen and nothing of its own.
// No screen opens it.
class QVMMineZoneViewController : public QVMBaseViewController {
    FND_CLASS(QVMMineZoneViewController, QVMBaseViewController)

public:
    QVMMineZoneViewController() = default;
    void viewDidLoad() override;
};
