#pragma once

#include "shell/base/QVMBaseViewController.h"

// The gesture unlock screen, presented without a navigation controller.
class QVMGestureNormalLoginViewController : public QVMBaseViewController {
    FND_CLASS(QVMGestureNormalLoginViewController, QVMBaseViewController)

public:
    QVMGestureNormalLoginViewController() = default;

    // Run by the "forgot pattern" and "other account" buttons.
    Block gestureClickBlock;
    // Run after a correct pattern, once the screen is gone.
    Block correctGestureBlock;
};
