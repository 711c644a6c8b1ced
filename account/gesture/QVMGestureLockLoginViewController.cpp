/*
 * The set-up screen that takes a new pattern in two drawings. The first drawing must be long
 * enough and is held; the second must match it, and then the pattern is stored and the screen
 * leaves. The skip button skips set-up by stamping the time and posting login success, or, after a
 * first drawing, restarts the process. Leaving, whether after success or through the back action,
 * posts login success.
 */
#include "account/gesture/QVMGestureLockLoginViewController.h"

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/QVMGestureLayout.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMGestureLockLoginViewController);

using namespace gesture_layout;
using A = ui::LayoutAttribute;

namespace {
constexpr uint32_t kSkipColor = 0x1889CD;
constexpr double kSkipGap = 20;
constexpr double kSkipWidth = 120;
constexpr double kSkipHeight = 30;
} // namespace

std::shared_ptr<ui::Button> QVMGestureLockLoginViewController::skipButton() {
    if (!skipButton_) {
        skipButton_ = ui::Button::create();
        skipButton_->setTitle("跳过", ui::ControlStateNormal);
        skipButton_->setTitleColor(ext::colorWithHEX(kSkipColor), ui::ControlStateNormal);
        skipButton_->titleLabel()->setFont(gfx::Font::systemFont(16));
    }
    return skipButton_;
}

void QVMGestureLockLoginViewController::viewDidLoad() {
    QVMGestureLockBaseViewController::viewDidLoad();
    auto button = skipButton();
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    view()->addSubview(button);
    ui::LayoutConstraint::activateConstraints({
        equal(button, A::Top, drawView(), A::Bottom, kSkipGap),
        equal(button, A::CenterX, view(), A::CenterX),
        fixed(button, A::Width, kSkipWidth),
        fixed(button, A::Height, kSkipHeight),
    });
    auto weak = std::weak_ptr<QVMGestureLockLoginViewController>(
        std::static_pointer_cast<QVMGestureLockLoginViewController>(self()));
    // The action captures the screen weakly, so the button does not keep the screen alive.
    button->addTarget(self(), "skipButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto screen = weak.lock()) screen->skipButtonClick();
    });
    // After a login the thumbnail sits lower, at widthScaled(60) + 44, which is 104 on a 375-wide
    // screen.
    if (isLogin) littleTopConstraint->setConstant(widthScaled(60) + 44);
}

void QVMGestureLockLoginViewController::viewWillAppear(bool animated) {
    QVMGestureLockBaseViewController::viewWillAppear(animated);
    // The bar is hidden on every appearance, not only at load.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

void QVMGestureLockLoginViewController::didFinishedWithPath(HVWLockView& pad, const std::string& path) {
    // With no held pattern, this is the first drawing.
    if (!firstGestureString) {
        // The thumbnail echoes every first drawing, including a short one that is rejected.
        setTrackArray(path);
        if (path.size() < kMinimumNodes) {
            showErrorLabelString("至少连接4个点，请重新输入");
            littlePasswordView()->errorShow();
        } else {
            firstGestureString = path;
            showRightLabelString("再次绘制手势密码");
            skipButton()->setHidden(false);
            skipButton()->setTitle("重新绘制", ui::ControlStateNormal);
            changeClick = true;
        }
        // The pad is cleared in both cases, so the next drawing starts empty.
        pad.resetDrawView();
        return;
    }
    if (path != *firstGestureString) {
        showErrorLabelString("两次绘制不一致，请再绘制一次");
        pad.resetDrawView();
        // The thumbnail goes back to the held pattern, not the mismatched one.
        setTrackArray(*firstGestureString);
        return;
    }
    QVMUser::sharedUser()->setGesturePassword(*firstGestureString);
    // The pattern lives on only as the stored hash; the screen takes no
    // further touches on its way out.
    firstGestureString.reset();
    pad.resetDrawView();
    stopTouches();
    showHudWithText("设置成功");
    auto screen = std::static_pointer_cast<QVMGestureLockLoginViewController>(self());
    // The delayed call holds the screen strongly until it leaves.
    fnd::MainQueue::after(kLeaveDelay, [screen] { screen->leftButtonClick(); });
}

void QVMGestureLockLoginViewController::restart() {
    showRightLabelString("绘制手势密码");
    skipButton()->setTitle("跳过", ui::ControlStateNormal);
    changeClick = false;
    firstGestureString.reset();
    littlePasswordView()->resetTrackingState();
    drawView()->resetDrawView();
}

void QVMGestureLockLoginViewController::skipButtonClick() {
    // Once a first drawing is held, the button restarts set-up instead of skipping it.
    if (changeClick) {
        restart();
        return;
    }
    auto prefs = fnd::UserDefaults::standardUserDefaults();
    // The skip time is stored and flushed before login success is posted.
    prefs->setString(ext::timeStamp(ext::now()), kGestureIntervalKey);
    prefs->synchronize();
    fnd::NotificationCenter::defaultCenter()->post(kLoginSuccessNotification);
}

void QVMGestureLockLoginViewController::setErrorStatus() {
    littlePasswordView()->errorShow();
    // Marks both the thumbnail and the pad with the error look.
    drawView()->errorDrawView();
}

void QVMGestureLockLoginViewController::leftButtonClick() {
    // Leaving this screen posts login success rather than navigating.
    fnd::NotificationCenter::defaultCenter()->post(kLoginSuccessNotification);
}
