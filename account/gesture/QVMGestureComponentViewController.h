#pragma once

#include <memory>

#include "platform/foundation/NotificationCenter.h"
#include "shell/base/QVMBaseViewController.h"

class QVMGestureClosedViewController;
class QVMGestureLockLoginViewController;
class QVMGestureModifyViewController;
class QVMGestureSettingViewController;
namespace ui {
class Button;
}

enum QVMGestureType : long {
    QVMGestureTypeLoginSetup = 0,
    QVMGestureTypeSet = 1,
    QVMGestureTypeModify = 2,
    QVMGestureTypeClose = 3,
};

// The container of the gesture screens, pushed by its caller: it shows the
// child for its type and cross-fades to the next one (a correct old pattern
// leads on to setting the new one).
class QVMGestureComponentViewController : public QVMBaseViewController {
    FND_CLASS(QVMGestureComponentViewController, QVMBaseViewController)

public:
    static constexpr const char* kResignNotification = "ResignGestureLockViewController";
    static constexpr double kCrossFadeDuration = 0.25;

    static std::shared_ptr<QVMGestureComponentViewController> initWithType(long type);
    QVMGestureComponentViewController() = default;

    long type = QVMGestureTypeLoginSetup;
    long gestureType() const { return type; }
    std::shared_ptr<QVMGestureLockLoginViewController> loginGestureVC;
    std::shared_ptr<QVMGestureSettingViewController> setGestureVC;
    std::shared_ptr<QVMGestureModifyViewController> modifyGestureVC;
    std::shared_ptr<QVMGestureClosedViewController> closedGestureVC;
    // The child shown.
    ui::ViewControllerPtr currentVC;

    // The set-up child's skip ("跳过", or "重新绘制" while a first pattern is held).
    std::shared_ptr<ui::Button> skipButton();

    void viewDidLoad() override;
    // Shows the child of a type (1 to 3, with its title); 0 and others change nothing.
    void updateVCWithGestureType(long gestureType);
    // Cross-fades from the child shown to another.
    void replaceController(const ui::ViewControllerPtr& oldController, const ui::ViewControllerPtr& newController);
    // Leaving for the background closes the screens without saving: back to
    // the root of the stack, or (the set-up after a login) the whole login.
    void resignGestureLock();

private:
    fnd::ObserverToken resignObserver_;
};
