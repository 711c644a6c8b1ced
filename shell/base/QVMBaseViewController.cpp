/*
 * Gives every screen its shared behaviour: a back item that pops, a background, a navigation bar
 * shown on each appearance, messages and the waiting indicator, a reusable loading-state view, H5
 * page pushes and presentation of the account screens. The closures made here hold the screen only
 * weakly, so a pending notification, bar item or main-queue turn does not keep a closed screen
 * alive and does nothing once it is gone. The gesture-login notification reaches each loaded
 * screen, and gestureNormalLogin then chains the unlock screen, logout and a fresh login.
 */
#include "shell/base/QVMBaseViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/register/QVMRegisterViewController.h"
#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/base/QVMTapGate.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"

FND_REGISTER_CLASS(QVMBaseViewController);

namespace {
constexpr uint32_t kSpacerColor = 0xF2F2F2;
} // namespace

// The tap gate is installed once per process however many screens are built, so each screen's
// controls run under it.
QVMBaseViewController::QVMBaseViewController() { QVMTapGate::install(); }

std::shared_ptr<LoadingStateView> QVMBaseViewController::loadingStateView() {
    // The first call makes the view; later calls reuse that one instance until setLoadingStateView
    // replaces it.
    if (!loadingStateView_) loadingStateView_ = LoadingStateView::create();
    return loadingStateView_;
}

// --- life cycle

void QVMBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    showLeftItemButton();
    view()->setBackgroundColor(ext::defaultColor());
    auto weak = weakSelf();
    // The token is kept for the screen's lifetime; every loaded screen observes, so one post
    // starts gestureNormalLogin on each live screen that has loaded its view.
    gestureObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        kGestureLoginNotification, [weak](const fnd::Notification&) {
            if (auto screen = weak.lock()) screen->gestureNormalLogin();
        });
}

void QVMBaseViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The bar is shown again, unanimated, on every appearance, so a screen that hid it does not
    // leave it hidden for the next one.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void QVMBaseViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // The waiting indicator is shared, so leaving any screen dismisses whatever indicator is up.
    dismissWait();
}

// --- navigation

void QVMBaseViewController::showLeftItemButton() {
    auto weak = weakSelf();
    auto item = ui::BarButtonItem::initWithImage(gfx::Image::named("back"), ui::BarButtonItemStyle::Plain, self(),
                                                 "leftButtonClick", [weak](ui::BarButtonItem&) {
                                                     if (auto screen = weak.lock()) screen->leftButtonClick();
                                                 });
    navigationItem()->setLeftBarButtonItem(item);
}

void QVMBaseViewController::hideLeftItemButton() { navigationItem()->setLeftBarButtonItem(nullptr); }

void QVMBaseViewController::leftButtonClick() {
    // A screen outside a navigation controller ignores the back tap.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVMBaseViewController::dismissViewController() { dismissViewControllerAnimated(true); }

void QVMBaseViewController::popToRootViewController() {
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void QVMBaseViewController::popToViewController() { popToTopMost(navigationController(), objectClass()); }

bool QVMBaseViewController::popToTopMost(const std::shared_ptr<ui::NavigationController>& nav,
                                         const fnd::ClassInfo& screenClass) {
    if (!nav) return false;
    const auto stack = nav->viewControllers();
    // Searching from the top finds the top-most match first, e.g. stack [home, list, detail, list]
    // pops to the second list. stack is a copy, so popping cannot disturb the loop, which stops at
    // once.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if ((*it)->isKindOfClass(screenClass)) {
            nav->popToViewController(*it, true);
            return true;
        }
    }
    return false;
}

void QVMBaseViewController::pushHidingBottomBar(const ui::ViewControllerPtr& screen) {
    // The flag is set on the pushed screen; with no navigation controller it is set and nothing is
    // pushed.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void QVMBaseViewController::pushWebPage(const std::string& url) {
    pushHidingBottomBar(QVMBaseWebViewController::initWithString(url));
}

void QVMBaseViewController::pushToH5(const std::string& path) { pushWebPage(QVMConfig::apiBase() + path); }

void QVMBaseViewController::webViewWithContentUrl(const std::string& url) {
    // The event is recorded before the push, even when there is no stack to push on.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kContentURLEvent));
    pushWebPage(url);
}

// --- feedback

void QVMBaseViewController::showHudWithText(const std::optional<std::string>& text) {
    if (!text) return;
    // Over the navigation controller's view, so the message outlives a pop.
    auto nav = navigationController();
    // Outside a navigation controller the message falls back to this screen's own view.
    ui::ViewPtr host = nav ? nav->view() : view();
    ui::ProgressHUD::showText(host, *text, kHudDuration);
}

void QVMBaseViewController::showHudWithText(const char* text) {
    showHudWithText(text ? std::optional<std::string>(text) : std::nullopt);
}

void QVMBaseViewController::showHudWithValue(const nlohmann::json& value) {
    // For example a JSON 42 shows "42" and "ok" shows ok; a bool, null, array or object shows
    // nothing.
    if (value.is_string())
        showHudWithText(value.get<std::string>());
    else if (value.is_number())
        showHudWithText(value.dump());
}

void QVMBaseViewController::showWaitingWithText(const std::optional<std::string>& text) {
    // These are process-wide defaults, so each call also restyles every later waiting indicator.
    ui::WaitingHUD::setDefaultStyle(ui::WaitingHUDStyle::Dark);
    ui::WaitingHUD::setDefaultMaskType(ui::WaitingHUDMaskType::Custom);
    ui::WaitingHUD::setDefaultAnimationType(ui::WaitingHUDAnimationType::Native);
    if (text)
        ui::WaitingHUD::showWithStatus(*text);
    else
        ui::WaitingHUD::show();
}

void QVMBaseViewController::dismissWait() { ui::WaitingHUD::dismiss(); }

void QVMBaseViewController::showLoadingStateView(long state, const ui::Rect& frame, Block clickBlock) {
    auto stateView = loadingStateView();
    // The one state view is added on each call and brought to the front, and the new click block
    // replaces the previous one.
    view()->addSubview(stateView);
    stateView->setFrame(frame);
    stateView->setLoadingState(state);
    view()->bringSubviewToFront(stateView);
    stateView->touchBlock = std::move(clickBlock);
}

void QVMBaseViewController::removeLoadingStateView() {
    // The view is only detached, so a later showLoadingStateView reuses it with its last state and
    // block.
    if (loadingStateView_) loadingStateView_->removeFromSuperview();
}

ui::ViewPtr QVMBaseViewController::viewForHeaderFooterDefautlViewWithHeight(double height) {
    // The spacer spans the main screen's width, not the table's, at the requested height.
    auto spacer = ui::View::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, height));
    spacer->setBackgroundColor(ext::colorWithHEX(kSpacerColor));
    return spacer;
}

// --- account screens

std::shared_ptr<ui::NavigationController> QVMBaseViewController::wrapInNavigation(const ui::ViewControllerPtr& root) {
    return QVMNavigationController::create(root);
}

void QVMBaseViewController::showLoginViewController(Block success) {
    auto weak = weakSelf();
    // The login is presented on a later main-queue turn; if the screen has gone by then, nothing
    // is shown and success never runs.
    fnd::MainQueue::async([weak, success = std::move(success)] {
        auto screen = weak.lock();
        if (!screen) return;
        auto login = std::make_shared<QVMLoginViewController>();
        login->loginSuccessBlock = success;
        screen->presentViewController(wrapInNavigation(login), true);
    });
}

void QVMBaseViewController::showH5LoginViewController(Block success, Block cancel) {
    auto login = std::make_shared<QVMLoginViewController>();
    login->loginSuccessBlock = std::move(success);
    login->loginCancelBlock = std::move(cancel);
    // Unlike showLoginViewController, this presents at once and also hands over a cancel callback.
    presentViewController(wrapInNavigation(login), true);
}

void QVMBaseViewController::showUserCertDo(Block success, Block cancel) {
    auto cert = std::make_shared<QVMRealNameAuthenticatingViewController>();
    cert->certSuccessBlock = std::move(success);
    cert->cancelCertBlock = std::move(cancel);
    presentViewController(wrapInNavigation(cert), true);
}

void QVMBaseViewController::showUserCertDoWithPush(Block success, Block cancel) {
    auto cert = std::make_shared<QVMRealNameAuthenticatingViewController>();
    cert->certSuccessBlock = std::move(success);
    cert->cancelCertBlock = std::move(cancel);
    // The same real-name screen as showUserCertDo, pushed on this stack instead of presented.
    pushHidingBottomBar(cert);
}

void QVMBaseViewController::showRegisterUserCert(Block success, Block cancel, Block skip) {
    auto cert = std::make_shared<QVMRealNameAuthenticatingViewController>();
    // Marked as coming from registration and pushed without hiding the bottom bar; the skip
    // callback is handed over too.
    cert->fromRegister = true;
    cert->certSuccessBlock = std::move(success);
    cert->cancelCertBlock = std::move(cancel);
    cert->skipBtnClickBlock = std::move(skip);
    if (auto nav = navigationController()) nav->pushViewController(cert, true);
}

void QVMBaseViewController::showRegisterViewController() {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QVMRegisterViewController>(), true);
}

void QVMBaseViewController::gestureNormalLogin() {
    auto unlock = std::make_shared<QVMGestureNormalLoginViewController>();
    auto weak = weakSelf();
    unlock->gestureClickBlock = [weak] {
        // Logout runs first, even when this screen has gone before the tap.
        QVMUser::sharedUser()->quitLogin();
        auto screen = weak.lock();
        if (!screen) return;
        auto askLogin = [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            screen->showLoginViewController([weak] {
                // A successful login dismisses whatever this screen presents, that is the login's
                // navigation wrapper.
                if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true);
            });
        };
        // A presenter shows one screen at a time: the unlock screen goes
        // first, or the login would be refused and the user left behind it.
        if (screen->presentedViewController())
            screen->dismissViewControllerAnimated(true, askLogin);
        else
            askLogin();
    };
    // The unlock screen is presented bare, without a navigation wrapper.
    presentViewController(unlock, true);
}
