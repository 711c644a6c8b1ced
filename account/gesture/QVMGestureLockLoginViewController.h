#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/gesture/QVMGestureLockBaseViewController.h"
#include "platform/ui/Button.h"

// The set-up screen offered after a login: draw a pattern twice, or skip.
class QVMGestureLockLoginViewController : public QVMGestureLockBaseViewController {
    FND_CLASS(QVMGestureLockLoginViewController, QVMGestureLockBaseViewController)

public:
    static constexpr const char* kLoginSuccessNotification = "loginSuccessBlock";
    static constexpr const char* kGestureIntervalKey = "gesture_interval";
    static constexpr double kLeaveDelay = 1.0;
    static constexpr size_t kMinimumNodes = 4;

    QVMGestureLockLoginViewController() = default;

    // Made on first use: "跳过", or "重新绘制" while a first pattern is held.
    std::shared_ptr<ui::Button> skipButton();
    // The first pattern, waiting to be confirmed.
    std::optional<std::string> firstGestureString;
    // Set while a first pattern is held: the button then starts again.
    bool changeClick = false;
    // Set when this screen follows a correct old pattern (read by the set screen).
    bool modifyBool = false;
    // The set-up after a login: the thumbnail sits lower.
    bool isLogin = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didFinishedWithPath(HVWLockView& pad, const std::string& path) override;
    virtual void skipButtonClick();
    void leftButtonClick() override;
    // The error look on the thumbnail and the pad (unused by the screens).
    void setErrorStatus();

protected:
    // Back to waiting for a first pattern.
    void restart();

private:
    std::shared_ptr<ui::Button> skipButton_;
};
