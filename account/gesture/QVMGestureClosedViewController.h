#pragma once

#include "account/gesture/QVMGestureModifyViewController.h"

// The close screen: the pattern, then it is removed.
class QVMGestureClosedViewController : public QVMGestureModifyViewController {
    FND_CLASS(QVMGestureClosedViewController, QVMGestureModifyViewController)

public:
    static constexpr double kLeaveDelay = 1.0;

    QVMGestureClosedViewController() = default;

    // Removes the pattern, then leaves (back, one second later).
    void correctAction() override;
};
