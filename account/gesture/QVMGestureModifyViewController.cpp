#include "account/gesture/QVMGestureModifyViewController.h"

#include "account/gesture/QVMGestureAttempts.h"
#include "account/gesture/QVMGestureLayout.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMGestureModifyViewController);

void QVMGestureModifyViewController::viewDidLoad() {
    QVMGestureLockBaseViewController::viewDidLoad();
    inputCount = QVMGestureAttempts::attemptsLeft();
    showRightLabelString("请输入原手势密码");
    littleTopConstraint->setConstant(gesture_layout::heightScaled(60));
}

void QVMGestureModifyViewController::didFinishedWithPath(HVWLockView& pad, const std::string& path) {
    const auto outcome = QVMGestureAttempts::check(path);
    inputCount = outcome.left;
    if (outcome.correct) {
        correctAction();
        return;
    }
    if (outcome.left > 0) {
        showErrorLabelString(QVMGestureAttempts::retryPrompt(outcome));
        setTrackArray(path);
        littlePasswordView()->errorShow();
        pad.resetDrawView();
        return;
    }
    showErrorLabelString("");
    std::weak_ptr<ui::ViewController> weak = self();
    presentViewController(QVMGestureAttempts::exhaustedAlert([weak] {
                              auto screen = weak.lock();
                              auto nav = screen ? screen->navigationController() : nullptr;
                              if (nav) nav->popToRootViewControllerAnimated(true);
                          }),
                          true);
}

void QVMGestureModifyViewController::correctAction() {
    if (auto block = resetPasswordBlock) block();
}
