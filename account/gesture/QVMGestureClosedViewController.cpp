/*
 * Handles a correct current pattern on the close screen: it clears the thumbnail and prompt,
 * deletes the stored pattern, locks the screen and shows a notice before leaving.
 */
#include "account/gesture/QVMGestureClosedViewController.h"

#include "core/session/QVMUser.h"
#include "platform/foundation/RunLoop.h"

FND_REGISTER_CLASS(QVMGestureClosedViewController);

void QVMGestureClosedViewController::correctAction() {
    littlePasswordView()->resetTrackingState();
    showRightLabelString("");
    QVMUser::sharedUser()->clearGesturePassword();
    stopTouches();
    showHudWithText("已关闭");
    auto screen = std::static_pointer_cast<QVMGestureClosedViewController>(self());
    // The strong capture keeps the screen alive until the delayed leave runs.
    fnd::MainQueue::after(kLeaveDelay, [screen] { screen->leftButtonClick(); });
}
