/*
 * Tests `QVMBaseViewController` through the `ScreenTest` fixture, which supplies `window`, `nav`,
 * `showRoot`, `push`, `settle` and the run-loop helpers. It covers the back item and bar handling
 * on appear, text and waiting messages, popping to the top-most screen of a kind, and building web
 * pages from the API base. It covers presenting and pushing the login, real-name and register
 * screens with their callbacks, the gesture-login notification, and the lifetime of observers and
 * deferred calls. It also covers the loading state view and the default header/footer spacer.
 */
#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/register/QVMRegisterViewController.h"
#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/shell/base/ScreenFixture.h"

namespace {

using Block = QVMBaseViewController::Block;

// Captures `n` by reference, so each counter must not run after the test's local variable is gone.
Block counter(int& n) {
    return [&n] { ++n; };
}

// Returns the root of a presented navigation controller cast to `T`. It returns null when nothing
// is presented, when the presented screen is not wrapped, or when the stack is empty.
template <class T>
std::shared_ptr<T> rootOf(const ui::ViewControllerPtr& presented) {
    auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(presented);
    if (!wrapper || wrapper->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<T>(wrapper->viewControllers().front());
}

} // namespace

class BaseScreenTest : public ScreenTest {};

// A pushed screen gets the grey default background, a plain "back" image item on the left, and
// portrait-only orientation without autorotation.
TEST_F(BaseScreenTest, LoadShowsBackItemGreyBackgroundAndBarAndTheBackItemPops) {
    auto root = showRoot<KindA>();
    auto top = push<KindB>();
    ASSERT_TRUE(top->isViewLoaded());
    EXPECT_EQ(top->view()->backgroundColor(), ext::defaultColor());
    auto item = top->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->image());
    EXPECT_EQ(item->image()->name(), "back");
    EXPECT_EQ(item->style(), ui::BarButtonItemStyle::Plain);
    EXPECT_FALSE(top->shouldAutorotate());
    EXPECT_EQ(top->supportedInterfaceOrientations(), ui::InterfaceOrientationMask::Portrait);

    // Tapping the left item must pop back to the root.
    EXPECT_TRUE(harness::UIDriver::tapBarItem(true));  // our item stands in for the back button
    settle();
    EXPECT_EQ(nav->topViewController(), root);

    // Hiding the bar before a push does not last: the base screen shows it again when it appears.
    nav->setNavigationBarHidden(true, false);
    push<KindB>();
    EXPECT_FALSE(nav->isNavigationBarHidden());  // the appearing screen shows the bar

    root->hideLeftItemButton();
    EXPECT_FALSE(root->navigationItem()->leftBarButtonItem());
}

TEST_F(BaseScreenTest, TransientMessagesSkipNoTextShowEmptyTextAndOutliveAPop) {
    auto root = showRoot<KindA>();
    auto top = push<KindB>();
    auto huds = [&] { return ui::ProgressHUD::HUDsForView(nav->view()).size(); };

    // A missing text, a null C string, a null JSON value and a JSON array all show nothing.
    top->showHudWithText(std::nullopt);
    top->showHudWithText(static_cast<const char*>(nullptr));
    top->showHudWithValue(nlohmann::json());
    top->showHudWithValue(nlohmann::json::array());
    EXPECT_EQ(huds(), 0u);

    // An empty string still shows a message. Each call adds its own HUD in text mode.
    top->showHudWithText("");
    top->showHudWithValue(nlohmann::json("已保存"));
    ASSERT_EQ(huds(), 2u);  // each call has its own message
    auto shown = ui::ProgressHUD::HUDsForView(nav->view());
    EXPECT_EQ(shown[0]->labelText(), "");
    EXPECT_EQ(shown[1]->labelText(), "已保存");
    EXPECT_EQ(shown[0]->mode(), ui::ProgressHUDMode::Text);

    // The HUDs are attached to the navigation controller's view, not the popped screen. They are
    // still there at 0.9 s and gone after a further 0.2 s plus the fade.
    nav->popViewControllerAnimated(false);
    runFor(0.9);
    EXPECT_EQ(huds(), 2u);  // on the navigation controller's view, so the pop leaves them
    runFor(0.2 + ui::ProgressHUD::kFadeDuration);
    EXPECT_EQ(huds(), 0u);
}

TEST_F(BaseScreenTest, TransientMessageWithoutNavigationGoesOnTheScreen) {
    // With no navigation controller, the message goes on the screen's own view.
    auto lone = QVMBaseViewController::create();
    lone->showHudWithText("x");
    EXPECT_EQ(ui::ProgressHUD::HUDsForView(lone->view()).size(), 1u);
}

TEST_F(BaseScreenTest, WaitingIndicatorIsSetUpAndTakenDownByAnyDisappearingScreen) {
    auto root = showRoot<KindA>();
    auto top = push<KindB>();

    // The waiting HUD is global. The root shows it here, and `nav` then pops the top screen; that
    // screen disappearing takes the HUD down too.
    root->showWaitingWithText("加载中");  // shown by the screen underneath
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    EXPECT_EQ(ui::WaitingHUD::status(), "加载中");
    EXPECT_EQ(ui::WaitingHUD::defaultStyle(), ui::WaitingHUDStyle::Dark);
    EXPECT_EQ(ui::WaitingHUD::defaultMaskType(), ui::WaitingHUDMaskType::Custom);
    EXPECT_EQ(ui::WaitingHUD::defaultAnimationType(), ui::WaitingHUDAnimationType::Native);

    nav->popViewControllerAnimated(true);
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());

    // Showing with no text still shows the HUD, with an empty status. `dismissWait` hides it.
    root->showWaitingWithText(std::nullopt);
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    EXPECT_EQ(ui::WaitingHUD::status(), "");
    root->dismissWait();
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
}

// The stack is root (KindA), b (KindB), sub (KindASub) and top (KindB). Each call pops to the
// highest screen of the caller's kind, counting subclasses, so root's call stops at sub, and a
// call from the top-most of a kind does nothing.
TEST_F(BaseScreenTest, PopToViewControllerGoesToTheTopMostScreenOfTheKind) {
    auto root = showRoot<KindA>();
    auto b = push<KindB>();
    auto sub = push<KindASub>();
    auto top = push<KindB>();

    // The top screen is the top-most of its kind: nothing moves.
    top->popToViewController();
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 4u);

    // From the root: a subclass counts as its kind.
    root->popToViewController();
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->topViewController(), sub);

    // From a lower KindB, with no KindB above it any more: it is the one.
    b->popToViewController();
    settle();
    EXPECT_EQ(nav->topViewController(), b);

    // A screen that is on no navigation stack must simply ignore the call.
    QVMBaseViewController::create()->popToViewController();  // no stack at all
}

// The path is appended to the base exactly as given. Without a leading slash the host and path run
// together, and the second case pins that result.
TEST_F(BaseScreenTest, H5PagesJoinBaseAndPathAsTheyAreAndHideTheBottomBar) {
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://api.example.test");
    auto root = showRoot<KindA>();
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {{"/m/user/info.do", "https://api.example.test/m/user/info.do"},
                 {"m/user/info.do", "https://api.example.testm/user/info.do"}};
    for (const auto& c : cases) {
        root->pushToH5(c.path);
        auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
        ASSERT_TRUE(page) << c.path;
        EXPECT_EQ(page->url, c.url);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        nav->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(BaseScreenTest, ContentLinksRecordTheirEventEvenWhenEmpty) {
    auto root = showRoot<KindA>();
    // An empty link still pushes a web page. After the run loop idles, the recorder's line
    // contains the `zoq_click_gg_xq` event field.
    root->webViewWithContentUrl("");
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    runUntilIdle();
    auto line = HTObservePointRecoder::sharedRecoder()->contentStr();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("\tzoq_click_gg_xq\t0\t"), std::string::npos);
}

// The login is presented on a later run-loop turn, so nothing is presented right after the call.
// Only the success block is passed on; the cancel block stays empty.
TEST_F(BaseScreenTest, LoginPresentationWaitsForTheNextTurn) {
    auto root = showRoot<KindA>();
    int successes = 0;
    root->showLoginViewController(counter(successes));
    EXPECT_FALSE(root->presentedViewController());
    runUntilIdle();
    auto login = rootOf<QVMLoginViewController>(root->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_FALSE(login->loginCancelBlock);
    login->loginSuccessBlock();
    EXPECT_EQ(successes, 1);
}

// The deferred call holds the screen weakly, so resetting `screen` frees it. When the call runs it
// does nothing and releases its block, which leaves `captured` with one owner.
TEST_F(BaseScreenTest, DeferredLoginForAScreenGoneByThenIsDropped) {
    auto screen = QVMBaseViewController::create();
    auto captured = std::make_shared<int>(0);
    screen->showLoginViewController([captured] { ++*captured; });
    std::weak_ptr<QVMBaseViewController> weak = screen;
    screen.reset();
    EXPECT_TRUE(weak.expired());  // the pending call does not keep the screen
    runUntilIdle();
    EXPECT_EQ(captured.use_count(), 1);  // the call ran, touched nothing and let go
    EXPECT_EQ(*captured, 0);
}

// The H5 login and the certification screen are presented at once, each wrapped in a navigation
// controller. Both calls share the counters: login and certification each add one success and one
// cancel, with the certification's back button counting as its cancel.
TEST_F(BaseScreenTest, PresentedAccountScreensGetTheirCallbacks) {
    auto root = showRoot<KindA>();
    int success = 0, cancel = 0;

    root->showH5LoginViewController(counter(success), counter(cancel));
    auto login = rootOf<QVMLoginViewController>(root->presentedViewController());
    ASSERT_TRUE(login);  // at once, wrapped in a navigation controller
    login->loginSuccessBlock();
    login->loginCancelBlock();
    root->dismissViewControllerAnimated(false);
    settle();

    root->showUserCertDo(counter(success), counter(cancel));
    auto cert = rootOf<QVMRealNameAuthenticatingViewController>(root->presentedViewController());
    ASSERT_TRUE(cert);
    EXPECT_FALSE(cert->fromRegister);
    cert->certSuccessBlock();
    cert->leftButtonClick();  // the back button cancels instead of going back
    EXPECT_EQ(success, 2);
    EXPECT_EQ(cancel, 2);
}

TEST_F(BaseScreenTest, PushedAccountScreens) {
    auto root = showRoot<KindA>();
    int success = 0, cancel = 0, skip = 0;

    // The pushed certification screen hides the tab bar and has no skip block. The register
    // variant pushes a separate instance with `fromRegister` set and the tab bar shown.
    root->showUserCertDoWithPush(counter(success), counter(cancel));
    auto cert = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(nav->topViewController());
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->hidesBottomBarWhenPushed());
    EXPECT_FALSE(cert->fromRegister);
    EXPECT_FALSE(cert->skipBtnClickBlock);
    cert->certSuccessBlock();
    cert->cancelCertBlock();

    root->showRegisterUserCert(counter(success), counter(cancel), counter(skip));
    auto afterRegister = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(nav->topViewController());
    ASSERT_TRUE(afterRegister);
    EXPECT_NE(afterRegister, cert);
    EXPECT_TRUE(afterRegister->fromRegister);
    EXPECT_FALSE(afterRegister->hidesBottomBarWhenPushed());
    afterRegister->certSuccessBlock();
    afterRegister->cancelCertBlock();
    afterRegister->skipBtnClickBlock();
    EXPECT_EQ(success, 2);
    EXPECT_EQ(cancel, 2);
    EXPECT_EQ(skip, 1);

    root->showRegisterViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMRegisterViewController>(nav->topViewController()));
    // The stack is now root, both certification screens and the register screen: four screens in
    // all.
    EXPECT_EQ(nav->viewControllers().size(), 4u);
}

TEST_F(BaseScreenTest, RealNameBackWithoutCancelPops) {
    auto root = showRoot<KindA>();
    // With no cancel block, the certification screen's back button falls back to a normal pop.
    root->showUserCertDoWithPush(nullptr, nullptr);
    auto cert = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(nav->topViewController());
    ASSERT_TRUE(cert);
    cert->leftButtonClick();
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(BaseScreenTest, GestureUnlockLogsOutThenAsksForALoginAndTheLoginIsDismissedOnSuccess) {
    auto user = QVMUser::sharedUser();
    user->setUserId(std::string("10001"));
    auto root = showRoot<KindA>();

    // The notification presents the unlock screen right away, without a navigation controller.
    fnd::NotificationCenter::defaultCenter()->post(QVMBaseViewController::kGestureLoginNotification);
    auto unlock = std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(root->presentedViewController());
    ASSERT_TRUE(unlock);  // presented bare, without a navigation controller
    settle();

    // The unlock callback logs the user out at once. After settling, the unlock screen has been
    // replaced by a wrapped login screen, and a successful login dismisses everything.
    unlock->gestureClickBlock();
    EXPECT_FALSE(user->isLogin());
    settle();
    auto login = rootOf<QVMLoginViewController>(root->presentedViewController());
    ASSERT_TRUE(login);  // the unlock screen made way for the login

    login->loginSuccessBlock();
    settle();
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(BaseScreenTest, ObserversAndPendingCallsEndWithTheScreen) {
    auto center = fnd::NotificationCenter::defaultCenter();
    const size_t before = center->observerCount(QVMBaseViewController::kGestureLoginNotification);
    auto screen = QVMBaseViewController::create();
    screen->loadViewIfNeeded();
    // Loading a base screen adds one gesture-login observer.
    EXPECT_EQ(center->observerCount(QVMBaseViewController::kGestureLoginNotification), before + 1);

    // A callback of an unlock screen that outlives its presenter touches nothing.
    std::shared_ptr<QVMGestureNormalLoginViewController> unlock;
    {
        auto root = showRoot<KindA>();
        center->post(QVMBaseViewController::kGestureLoginNotification);
        unlock = std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(root->presentedViewController());
        ASSERT_TRUE(unlock);
    }
    // Tearing down the window's root, `nav` and `screen` must remove their observers. Only the
    // unlock screen, still held here, keeps one.
    window->setRootViewController(nullptr);
    nav.reset();
    screen.reset();
    settle();
    EXPECT_EQ(center->observerCount(QVMBaseViewController::kGestureLoginNotification), before + 1);  // unlock's own
    // The presenter is gone, so the callback must find nothing to act on.
    unlock->gestureClickBlock();
    settle();
    // Releasing the last unlock reference brings the count back to where it started.
    unlock.reset();
    EXPECT_EQ(center->observerCount(QVMBaseViewController::kGestureLoginNotification), before);
}

TEST_F(BaseScreenTest, LoadingStateViewIsMadeOnceAndShownInFront) {
    auto root = showRoot<KindA>();
    auto cover = ui::View::create();
    // Removing the view before any exists is a no-op.
    root->removeLoadingStateView();  // before one exists: nothing
    int retries = 0;
    // The first call creates the state view on the screen's view with the given frame and state.
    // Tapping its "网络错误" text runs the retry block once.
    root->showLoadingStateView(LoadingStateNetworkError, ui::Rect(0, 64, 375, 300), counter(retries));
    auto stateView = root->loadingStateView();
    EXPECT_EQ(stateView->superview(), root->view());
    EXPECT_EQ(stateView->frame(), ui::Rect(0, 64, 375, 300));
    EXPECT_EQ(stateView->loadingState(), LoadingStateNetworkError);
    root->view()->layoutIfNeeded();
    EXPECT_TRUE(harness::UIDriver::tapText("网络错误"));
    EXPECT_EQ(retries, 1);

    root->view()->addSubview(cover);
    // A second call reuses the same view, moves it above later subviews, and clears the touch
    // block when given null.
    root->showLoadingStateView(LoadingStateNoData, ui::Rect(0, 0, 375, 200), nullptr);
    EXPECT_EQ(root->loadingStateView(), stateView);  // reused
    EXPECT_EQ(root->view()->subviews().back(), stateView);  // brought to the front
    EXPECT_FALSE(stateView->touchBlock);

    // Removing only detaches the view; the screen keeps the instance so it can be shown again.
    root->removeLoadingStateView();
    EXPECT_FALSE(stateView->superview());
    EXPECT_EQ(root->loadingStateView(), stateView);
}

TEST_F(BaseScreenTest, DefaultHeaderFooterView) {
    // The spacer is as wide as the screen, as high as requested (12 here), and coloured 0xF2F2F2.
    auto spacer = QVMBaseViewController::viewForHeaderFooterDefautlViewWithHeight(12);
    EXPECT_EQ(spacer->frame(), ui::Rect(0, 0, gfx::Screen::main()->size().width, 12));
    EXPECT_EQ(spacer->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
}
