/*
 * Reuses the login set-up flow with the skip button hidden and the thumbnail raised. It shows the
 * navigation bar and titles the prompt by modifyBool. Its button only restarts a held first
 * pattern, and back pops one screen.
 */
#include "account/gesture/QVMGestureSettingViewController.h"

#include "account/gesture/QVMGestureLayout.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMGestureSettingViewController);

void QVMGestureSettingViewController::viewDidLoad() {
    QVMGestureLockLoginViewController::viewDidLoad();
    skipButton()->setHidden(true);
    littleTopConstraint->setConstant(gesture_layout::heightScaled(60));
}

void QVMGestureSettingViewController::viewWillAppear(bool animated) {
    QVMGestureLockLoginViewController::viewWillAppear(animated);
    // The bar is shown without animation on each appearance.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    showRightLabelString(modifyBool ? "绘制新手势密码" : "绘制手势密码");
}

void QVMGestureSettingViewController::skipButtonClick() {
    if (!changeClick) return;
    restart();
    // Hidden again, since after a restart no first pattern is held.
    skipButton()->setHidden(true);
}

void QVMGestureSettingViewController::leftButtonClick() {
    // As a child this pops the container, back to the screen that pushed it.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
