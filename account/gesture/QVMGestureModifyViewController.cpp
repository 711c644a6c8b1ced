/*
 * Checks the old pattern before a new one may be set. On load it reads the shared tries left. Each
 * finished stroke goes to QVMGestureAttempts::respond together with that count, and the returned
 * count replaces it. respond is given three callbacks: one for a correct pattern, one that shows
 * the wrong path, and one that stops touches and pops to the root.
 */
#include "account/gesture/QVMGestureModifyViewController.h"

#include "account/gesture/QVMGestureAttempts.h"
#include "account/gesture/QVMGestureLayout.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMGestureModifyViewController);

void QVMGestureModifyViewController::viewDidLoad() {
    QVMGestureLockBaseViewController::viewDidLoad();
    inputCount = QVMGestureAttempts::attemptsLeft();
    showRightLabelString("请输入原手势密码");
    littleTopConstraint->setConstant(gesture_layout::heightScaled(60));
}

void QVMGestureModifyViewController::didFinishedWithPath(HVWLockView& pad, const std::string& path) {
    // Weak, so the third callback holds no strong reference to the screen; if the screen is gone
    // it does nothing.
    std::weak_ptr<QVMGestureModifyViewController> weak =
        std::static_pointer_cast<QVMGestureModifyViewController>(self());
    inputCount = QVMGestureAttempts::respond(
        path, inputCount, *this, *textLabel(), [this] { correctAction(); },
        [this, &pad, &path] {
            // The wrong path in the thumbnail, in its error look, over an empty pad.
            setTrackArray(path);
            littlePasswordView()->errorShow();
            pad.resetDrawView();
        },
        [weak] {
            auto screen = weak.lock();
            // A stroke while the screen leaves counts for nothing.
            if (screen) screen->stopTouches();
            auto nav = screen ? screen->navigationController() : nullptr;
            if (nav) nav->popToRootViewControllerAnimated(true);
        });
}

void QVMGestureModifyViewController::correctAction() {
    // Copied first and skipped when no block was set.
    if (auto block = resetPasswordBlock) block();
}
