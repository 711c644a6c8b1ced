/*
 * A container controller that holds one child gesture screen per task and swaps them with a
 * cross-fade. viewDidLoad builds all four children, shows the login set-up child first, then moves
 * to the child for type. The modify child's reset block moves on to the set child, and a resign
 * notification closes the screens. currentVC tracks the child on screen and changes only when a
 * cross-fade completes.
 */
#include "account/gesture/QVMGestureComponentViewController.h"

#include "account/gesture/QVMGestureClosedViewController.h"
#include "account/gesture/QVMGestureLockLoginViewController.h"
#include "account/gesture/QVMGestureModifyViewController.h"
#include "account/gesture/QVMGestureSettingViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

FND_REGISTER_CLASS(QVMGestureComponentViewController);

std::shared_ptr<QVMGestureComponentViewController> QVMGestureComponentViewController::initWithType(long type) {
    auto container = std::make_shared<QVMGestureComponentViewController>();
    // Set before the view loads, because viewDidLoad reads it to choose the first child.
    container->type = type;
    return container;
}

void QVMGestureComponentViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    auto self = std::static_pointer_cast<QVMGestureComponentViewController>(this->self());
    // Blocks and the observer hold the container weakly, because the container owns the children
    // that keep those blocks.
    std::weak_ptr<QVMGestureComponentViewController> weak = self;
    const ui::Rect bounds = view()->bounds();

    loginGestureVC = std::make_shared<QVMGestureLockLoginViewController>();
    loginGestureVC->isLogin = true;
    // Only the login child is added and shown now; the others become children in replaceController
    // when they are first shown.
    addChildViewController(loginGestureVC);
    loginGestureVC->view()->setFrame(bounds);

    // Each child loads now, running its own load steps.
    setGestureVC = std::make_shared<QVMGestureSettingViewController>();
    setGestureVC->view()->setFrame(bounds);
    modifyGestureVC = std::make_shared<QVMGestureModifyViewController>();
    modifyGestureVC->view()->setFrame(bounds);
    closedGestureVC = std::make_shared<QVMGestureClosedViewController>();
    closedGestureVC->view()->setFrame(bounds);
    // Sets modifyBool on the set child before switching to it.
    modifyGestureVC->resetPasswordBlock = [weak] {
        auto container = weak.lock();
        if (!container) return;
        container->setGestureVC->modifyBool = true;
        container->updateVCWithGestureType(QVMGestureTypeSet);
    };

    view()->addSubview(loginGestureVC->view());
    loginGestureVC->didMoveToParentViewController(self);
    currentVC = loginGestureVC;
    // For type 0 this returns early, so the login child stays shown with isLogin still true.
    updateVCWithGestureType(type);
    resignObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        kResignNotification, [weak](const fnd::Notification&) {
            if (auto container = weak.lock()) container->resignGestureLock();
        });
    setGestureVC->modifyBool = false;
}

std::shared_ptr<ui::Button> QVMGestureComponentViewController::skipButton() {
    // Forces the view to load, so loginGestureVC exists before its button is asked for.
    loadViewIfNeeded();
    return loginGestureVC->skipButton();
}

void QVMGestureComponentViewController::updateVCWithGestureType(long gestureType) {
    ui::ViewControllerPtr next;
    const char* title = nullptr;
    switch (gestureType) {
    case QVMGestureTypeSet: next = setGestureVC, title = "设置手势密码"; break;
    case QVMGestureTypeModify: next = modifyGestureVC, title = "修改手势密码"; break;
    case QVMGestureTypeClose: next = closedGestureVC, title = "关闭手势密码"; break;
    default: return;
    }
    // Types 1 to 3 all clear login set-up mode, even when the child shown does not change.
    loginGestureVC->isLogin = false;
    navigationItem()->setTitle(title);
    // Nothing happens when the target is already shown; replaceController also ignores a null
    // controller on either side.
    if (next != currentVC) replaceController(currentVC, next);
}

void QVMGestureComponentViewController::replaceController(const ui::ViewControllerPtr& oldController,
                                                          const ui::ViewControllerPtr& newController) {
    if (!oldController || !newController) return;
    // The new child is added before the transition, which needs both controllers under this
    // container.
    addChildViewController(newController);
    std::weak_ptr<QVMGestureComponentViewController> weak =
        std::static_pointer_cast<QVMGestureComponentViewController>(self());
    transitionFromViewController(oldController, newController, kCrossFadeDuration, nullptr,
                                 [weak, oldController, newController](bool finished) {
                                     auto container = weak.lock();
                                     if (!container) return;
                                     // An unfinished fade keeps the old child as current, and the
                                     // new one stays added.
                                     if (!finished) {
                                         container->currentVC = oldController;
                                         return;
                                     }
                                     // After a finished fade the containment calls run in order:
                                     // the new child is told it arrived, the old one is detached,
                                     // then currentVC moves on.
                                     newController->didMoveToParentViewController(container);
                                     oldController->willMoveToParentViewController(nullptr);
                                     oldController->removeFromParentViewController();
                                     container->currentVC = newController;
                                 });
}

void QVMGestureComponentViewController::resignGestureLock() {
    // The close screen is a kind of modify screen.
    const bool fromSafetyPage = currentVC && (currentVC->isKindOfClass(QVMGestureSettingViewController::classInfo()) ||
                                              currentVC->isKindOfClass(QVMGestureModifyViewController::classInfo()));
    // Only the login set-up child, or no child at all, leads to dismissing.
    if (fromSafetyPage)
        popToRootViewController();
    else
        dismissViewControllerAnimated(true);
}
