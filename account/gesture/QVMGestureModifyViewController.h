#pragma once

#include <functional>
#include <string>

#include "account/gesture/QVMGestureLockBaseViewController.h"

// The modify screen: the old pattern first, with the shared five tries.
class QVMGestureModifyViewController : public QVMGestureLockBaseViewController {
    FND_CLASS(QVMGestureModifyViewController, QVMGestureLockBaseViewController)

public:
    QVMGestureModifyViewController() = default;

    // Tries left (shared with the unlock and close screens).
    long inputCount = 0;
    // Run when the old pattern was drawn correctly.
    Block resetPasswordBlock;

    void viewDidLoad() override;
    void didFinishedWithPath(HVWLockView& pad, const std::string& path) override;
    virtual void correctAction();
};
