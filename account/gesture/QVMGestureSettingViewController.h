#pragma once

#include "account/gesture/QVMGestureLockLoginViewController.h"

// The set screen: draw a pattern twice, without a skip; leaving pops the stack.
class QVMGestureSettingViewController : public QVMGestureLockLoginViewController {
    FND_CLASS(QVMGestureSettingViewController, QVMGestureLockLoginViewController)

public:
    QVMGestureSettingViewController() = default;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Acts only while a first pattern is held ("重新绘制").
    void skipButtonClick() override;
    void leftButtonClick() override;
};
