#pragma once

#include <memory>

#include "shell/base/QVMBaseViewController.h"

namespace ui {
class Button;
}

enum QVMGestureType : long {
    QVMGestureTypeLoginSetup = 0,
    QVMGestureTypeSet = 1,
    QVMGestureTypeModify = 2,
    QVMGestureTypeClose = 3,
};

// The gesture-lock container. For now it only offers "跳过", which ends the
// set-up: it notes the time of the skip and tells the login it is done.
class QVMGestureComponentViewController : public QVMBaseViewController {
    FND_CLASS(QVMGestureComponentViewController, QVMBaseViewController)

public:
    static constexpr const char* kGestureIntervalKey = "gesture_interval";
    static constexpr const char* kLoginSuccessNotification = "loginSuccessBlock";

    static std::shared_ptr<QVMGestureComponentViewController> initWithType(long type);
    QVMGestureComponentViewController() = default;

    long gestureType() const { return gestureType_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<ui::Button>& skipButton() const { return skipButton_; }
    void skipClick();

private:
    long gestureType_ = QVMGestureTypeLoginSetup;
    std::shared_ptr<ui::Button> skipButton_;
};
