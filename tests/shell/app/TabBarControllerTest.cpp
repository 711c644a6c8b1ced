/*
 * Tests the tab bar controller that `AppShellTest` builds at `launch()`. It covers the four
 * navigation stacks and their tab items, analytics sent only for user taps on a root screen, and
 * the reactions to posted notifications (web page pushes, update alerts, switches from a web view
 * to a tab). It also covers observer cleanup, how `ext::getCurrentVC` finds the visible screen,
 * how the startup account request treats failures versus refusals, and which pop-over advert code
 * is asked for. Most tests need `launch()` first, since `tabs()` reads the controller from the app
 * delegate.
 */
#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "core/session/QVMMyHandler.h"
#include "mine/page/QVMMineViewController.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "products/home/QVMZOQHomeViewController.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "shell/advert/QVMHomePopoverAdvert.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/app/UIViewController+Extensive.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/shell/app/AppShellFixture.h"

class TabBarControllerTest : public AppShellTest {
protected:
    // Reads the controller from `delegate_`, so it is only meaningful after `launch()`.
    std::shared_ptr<QVMTabBarController> tabs() { return delegate_->tabController(); }
    static void post(const std::string& name, std::any object = {}) {
        fnd::NotificationCenter::defaultCenter()->post(name, std::move(object));
    }
};

TEST_F(TabBarControllerTest, FourTabsWithTheirItemsAndRoots) {
    launch();
    const auto& navs = tabs()->viewControllers();
    ASSERT_EQ(navs.size(), 4u);
    // The titles and image names are indexed together with the tab order 0…3, so both arrays must
    // follow the controller's order.
    const char* titles[] = {"首页", "理财", "智能", "我的"};
    const char* images[] = {"dh_home", "dh_mmm", "dh_intelligency", "dh_my"};
    for (size_t i = 0; i < 4; ++i) {
        auto nav = std::dynamic_pointer_cast<QVMNavigationController>(navs[i]);
        ASSERT_TRUE(nav);
        auto root = nav->viewControllers().front();
        // The item sits on the root screen.
        ASSERT_TRUE(root->tabBarItem());
        EXPECT_EQ(root->tabBarItem()->title(), titles[i]);
        EXPECT_EQ(root->tabBarItem()->image()->name(), images[i]);
    }
    // `isMemberOfClass` asks for the exact class; a subclass at the root of the first tab would
    // fail here.
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::NavigationController>(navs[0])->viewControllers().front()->isMemberOfClass(
        QVMZOQHomeViewController::classInfo()));
    // The selected title has the app's colour from the first launch on, not only after a switch.
    const auto& buttons = tabs()->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_TRUE(buttons[0]->isSelected());
    // The colour of the selected title is checked right after launch, with no tab switch in
    // between.
    EXPECT_EQ(buttons[0]->titleLabel()->textColor(), gfx::Color::fromHex(0x64738E));
}

TEST_F(TabBarControllerTest, TabAnalyticsOnlyForUserTapsOnARoot) {
    launch();
    // Only `userSelectIndex` counts as a tap. Index 1 maps to `zoq_click_licai`, 2 to
    // `zoq_click_zn` and 3 to `zoq_click_wode`.
    tabs()->setSelectedIndex(1); // programmatic
    EXPECT_FALSE(recorded("zoq_click_licai"));
    tabs()->userSelectIndex(2);
    EXPECT_TRUE(recorded("zoq_click_zn"));
    // A pushed screen on top of the mine stack records nothing.
    auto mine = std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[3]);
    // Once this push happens, the mine stack's top is no longer its root, so selecting index 3
    // must send nothing.
    mine->pushViewController(QVMBaseViewController::create(), false);
    tabs()->userSelectIndex(3);
    EXPECT_FALSE(recorded("zoq_click_wode"));
    // The event for index 1 is recorded here even though the programmatic selection of index 1
    // earlier recorded none.
    tabs()->userSelectIndex(1);
    EXPECT_TRUE(recorded("zoq_click_licai"));
}

TEST_F(TabBarControllerTest, NotificationsOpenPagesAlertsAndTabs) {
    launch();
    // The payload is a full URL built from the fake service's base. After a second, the main
    // navigation controller's top is expected to be a web screen that hides the tab bar.
    post("pushH5Message", std::string(service().apiBase() + "/m/notice.html"));
    runFor(1);
    auto pushed = delegate_->mainNavigationController()->topViewController();
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(pushed));
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
    delegate_->mainNavigationController()->popToRootViewControllerAnimated(false);
    runFor(1);

    // The optional update gives a two-button alert. Confirming it opens `appStoreURL()` through
    // the fake application.
    post("versionRise", std::string("新版本"));
    runFor(1);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(tabs()->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), "取消");
    EXPECT_EQ(alert->actions()[1]->title(), "确定");
    EXPECT_TRUE(harness::UIDriver::tapAlertAction("确定"));
    runFor(1);
    ASSERT_EQ(application()->openedURLs().size(), 1u);
    EXPECT_EQ(application()->openedURLs()[0], QVMTabBarController::appStoreURL());

    // The forced update has a single button. Tapping it opens the store again (a second URL) and
    // leaves nothing presented.
    post("mustVersionUpdate", std::string("必须更新"));
    runFor(1);
    alert = std::dynamic_pointer_cast<ui::AlertController>(tabs()->presentedViewController());
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_TRUE(harness::UIDriver::tapAlertAction("确定"));
    runFor(1);
    EXPECT_EQ(application()->openedURLs().size(), 2u);
    EXPECT_FALSE(tabs()->presentedViewController());

    // Sends the target both in userInfo and as the JSON object, so the controller can read it from
    // either place.
    auto exit = [](const char* target) {
        fnd::NotificationCenter::defaultCenter()->postWithUserInfo("exitWebViewToNative", {{"target", target}},
                                                                   nlohmann::json{{"target", target}});
    };
    // `fintech` selects tab 2. `licai_fund` and `licai_tpk` select tab 1 and set the wealth
    // screen's state to Fund or Query. An unknown target leaves the selection alone.
    exit("fintech");
    EXPECT_EQ(tabs()->selectedIndex(), 2u);
    exit("licai_fund");
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
    auto wealth = std::dynamic_pointer_cast<QVMFinanceComponentViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[1])->viewControllers().front());
    ASSERT_TRUE(wealth);
    EXPECT_EQ(wealth->state(), QVMFinanceComponentViewController::State::Fund);
    exit("licai_tpk");
    EXPECT_EQ(wealth->state(), QVMFinanceComponentViewController::State::Query);
    exit("elsewhere");
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
}

// Each loaded controller adds one `versionRise` observer. It must be removed when the controller
// is destroyed at the end of the inner scope.
TEST_F(TabBarControllerTest, ObserversEndWithTheTabBar) {
    auto center = fnd::NotificationCenter::defaultCenter();
    const auto before = center->observerCount("versionRise");
    {
        auto t = QVMTabBarController::create();
        t->loadViewIfNeeded();
        EXPECT_EQ(center->observerCount("versionRise"), before + 1);
    }
    EXPECT_EQ(center->observerCount("versionRise"), before);
}

TEST_F(TabBarControllerTest, GetCurrentVCFollowsThePresentedScreen) {
    launch();
    // With nothing presented, the visible screen is the tab controller itself.
    EXPECT_EQ(ext::getCurrentVC(), tabs());
    auto screen = QVMBaseViewController::create();
    delegate_->mainNavigationController()->presentViewController(QVMNavigationController::create(screen), false);
    // A presented navigation controller is seen through: the result is its root, not the wrapper.
    EXPECT_EQ(ext::getCurrentVC(), screen);
    delegate_->mainNavigationController()->dismissViewControllerAnimated(false);
    auto plain = QVMBaseViewController::create();
    tabs()->presentViewController(plain, false);
    EXPECT_EQ(ext::getCurrentVC(), plain);
    // A window above the normal level is passed over.
    auto high = ui::Window::create();
    high->setWindowLevel(ui::kWindowLevelNormal + 1);
    high->setRootViewController(QVMBaseViewController::create());
    high->makeKeyAndVisible();
    // The key window's level is above normal, so it is skipped and the screen presented on the
    // tabs still counts.
    EXPECT_EQ(ext::getCurrentVC(), plain);
}

TEST_F(TabBarControllerTest, StartupOverviewFailureKeepsTheSessionARefusalEndsIt) {
    logIn();
    // Writes a background timestamp of "now" before `launch()`. The test expects the launch to
    // request the account overview.
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    // A 500 reply must not end the session.
    service().state().forceHTTPStatus(QVMMyHandler::kOverviewPath, 500);
    launch();
    EXPECT_FALSE(requests(QVMMyHandler::kOverviewPath).empty());
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());

    // Replies the client cannot read are no refusal either.
    for (const auto& [body, type] : std::vector<std::pair<std::string, std::string>>{
             {"", "application/json"},
             {"<html><title>维护中</title></html>", "text/html"},
             {R"({"retcode":[1],"data":{}})", "application/json"},
             {R"({"data":{"cardamount":2}})", "application/json"}}) {
        // Each round swaps the route's reply for one of the bodies above: empty, HTML, `retcode`
        // given as an array, or no `retcode` at all. None of these may log the user out.
        service().route("POST", QVMMyHandler::kOverviewPath, [body, type](const svc::ServiceRequest&) {
            return svc::ServiceReply::text(body, type);
        });
        tabs()->getAccountInfo();
        settle();
        EXPECT_TRUE(QVMUser::sharedUser()->isLogin()) << body;
    }

    // Only a well-formed envelope with a refusal code from the server ends the session.
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, 9001, 1, "用户不存在");
    tabs()->getAccountInfo();
    settle();
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
}

// On first use the pop-over query asks for `app_qdtcgg_new` and sets the installed flag in
// defaults. While the advert view exists, `requestAD` sends nothing more. Once the advert is
// closed, the next request asks for `app_qdtcgg_old`.
TEST_F(TabBarControllerTest, PopoverOncePerScreenThenTheReturningUserPosition) {
    launch();
    auto ads = [&] { return popoverQueries(); };
    ASSERT_EQ(ads().size(), 1u);
    EXPECT_EQ(ads()[0].param("parentcode"), "app_qdtcgg_new");
    // While the pop-over is on screen nothing more is asked.
    ASSERT_TRUE(tabs()->adView());
    EXPECT_TRUE(defaults()->boolForKey(QVMHomePopoverAdvert::kUserInstalledAPPLaunchKey));
    tabs()->requestAD();
    settle();
    EXPECT_EQ(ads().size(), 1u);
    tabs()->adView()->didPressedCloseButton();
    runFor(1);
    EXPECT_FALSE(tabs()->adView());
    tabs()->requestAD();
    settle();
    ASSERT_EQ(ads().size(), 2u);
    EXPECT_EQ(ads()[1].param("parentcode"), "app_qdtcgg_old");
}
