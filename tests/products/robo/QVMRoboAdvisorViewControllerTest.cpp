/*
 * Exercises the robo-advisor tab as tab 0 of a tab bar controller, beside a plain second tab. The
 * fixture's service state sets the switch data, forces failed reads and controls login. Every
 * appearance of the tab reads the switch when the network is reachable: an open switch shows the
 * turning guide and a closed one the still picture, while a failed read keeps the last state. A
 * pull reads the switch a quarter second after the header's own action and then ends the header.
 * The start button needs a login before pushing the risk-test page, while learn more pushes the
 * introduction page at once.
 */
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "account/login/QVMLoginViewController.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "platform/net/Reachability.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "products/robo/QVMRoboAdvisorGuideView.h"
#include "products/robo/QVMRoboAdvisorViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

using harness::UIDriver;
using Robo = QVMRoboAdvisorViewController;

// The robo-advisor tab as tab 0 beside a plain tab, against the stand-in,
// with the network reachable unless a test says otherwise.
class RoboTabTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        // WiFi is set before any screen exists, so the first appearance already counts as
        // reachable.
        net::Reachability::shared()->setStatus(net::ReachabilityStatus::ViaWiFi);
        window = ui::Window::create();
        // A key, visible window is needed for the tab's screens to appear and trigger their reads.
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Lets pending transitions finish before the root is cleared and every reference is
        // dropped. runUntilIdle then drains what the release leaves queued.
        settle();
        if (window) window->setRootViewController(nullptr);
        robo.reset();
        nav.reset();
        tabs.reset();
        window.reset();
        runUntilIdle();
        AppShellTest::TearDown();
    }

    void show() {
        robo = std::make_shared<Robo>();
        // The robo tab sits in the app's navigation controller as tab 0, with a plain base screen
        // as tab 1. settle lets the first appearance and its read finish.
        nav = QVMNavigationController::create(robo);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({nav, QVMNavigationController::create(QVMBaseViewController::create())});
        window->setRootViewController(tabs);
        settle();
    }
    // Away to the other tab and back: the tab appears again.
    void reappear() {
        tabs->setSelectedIndex(1);
        settle();
        tabs->setSelectedIndex(0);
        settle();
    }
    // Each appearance or pull that reaches the network adds one request to this count, and the
    // tests compare it before and after.
    size_t switchReads() { return requests("/zoq" + std::string(QVMRoboAdvisorHandler::kSwitchPath)).size(); }

    // Exactly one of the guide and the picture must be visible for either check to pass.
    bool guideShown() { return UIDriver::isVisible(robo->guideView()) && !UIDriver::isVisible(robo->bgImageView()); }
    bool pictureShown() { return UIDriver::isVisible(robo->bgImageView()) && !UIDriver::isVisible(robo->guideView()); }

    void pull() {
        auto scroll = robo->scrollView();
        // A 120-point downward drag and then a release start the scroll view's refresh header.
        scroll->driveDrag({0, 120});
        scroll->driveRelease();
    }
    std::shared_ptr<ui::RefreshHeader> header() { return robo->scrollView()->refreshHeader(); }
    // Takes the window's screens away; true when nothing keeps the tab alive.
    bool closeAndCheckTheTabIsGone() {
        // The weak pointer expires only if nothing outside the window, the stack and the tabs
        // still holds the tab.
        std::weak_ptr<Robo> weak = robo;
        window->setRootViewController(nullptr);
        robo.reset();
        nav.reset();
        tabs.reset();
        settle();
        return weak.expired();
    }

    std::shared_ptr<QVMBaseWebViewController> topPage() {
        return std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->viewControllers().back());
    }
    std::shared_ptr<QVMLoginViewController> presentedLogin() {
        // The login arrives wrapped in a navigation controller presented on the tabs. Any other
        // presentation, or none, gives null.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        if (!presented || presented->viewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<QVMLoginViewController>(presented->viewControllers().front());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<Robo> robo;
};

TEST_F(RoboTabTest, BeforeTheFirstReadTheStillPictureShowsAndTheGuideLiesAboveIt) {
    robo = std::make_shared<Robo>();
    robo->loadViewIfNeeded();
    EXPECT_FALSE(robo->isOpen());
    EXPECT_TRUE(robo->guideView()->isHidden());
    EXPECT_FALSE(robo->bgImageView()->isHidden());
    // Before any read the tab is closed, with the guide hidden and the picture shown.
    EXPECT_EQ(robo->bgImageView()->image()->name(), "RoboAdvisor_Guide");
    const auto& inScroll = robo->scrollView()->subviews();
    auto at = [&](const ui::ViewPtr& v) { return std::find(inScroll.begin(), inScroll.end(), v) - inScroll.begin(); };
    // The picture comes before the guide among the scroll view's subviews, so the guide is drawn
    // above it.
    EXPECT_LT(at(robo->bgImageView()), at(robo->guideView()));
    EXPECT_EQ(robo->guideView()->frame(), ui::Rect(0, 0, 375, 667 - 49));
    // The content height is 667 − 48, one point taller than the guide's 667 − 49.
    EXPECT_EQ(robo->scrollView()->contentSize(), ui::Size(375, 667 - 48));
    EXPECT_TRUE(robo->title().empty());
}

TEST_F(RoboTabTest, FollowsTheSwitchDataOnEveryAppearance) {
    show();
    EXPECT_EQ(switchReads(), 1u);
    EXPECT_TRUE(robo->isOpen());  // the fixture's "data" is true
    EXPECT_TRUE(guideShown());

    struct Case {
        std::optional<std::string> data;  // none: the key left out
        bool open;
    };
    // "false" and "0" close the tab, "true" and "1" open it, and a missing key closes it too.
    const Case cases[] = {{"false", false}, {"true", true}, {"0", false}, {"1", true}, {std::nullopt, false}};
    size_t reads = switchReads();
    for (const auto& c : cases) {
        service().state().setRoboSwitchData(c.data);
        reappear();
        // Each reappearance must add exactly one read.
        EXPECT_EQ(switchReads(), ++reads) << c.data.value_or("missing");
        EXPECT_EQ(robo->isOpen(), c.open) << c.data.value_or("missing");
        EXPECT_EQ(c.open ? guideShown() : pictureShown(), true) << c.data.value_or("missing");
    }
}

TEST_F(RoboTabTest, AFailedReadKeepsTheLastState) {
    show();
    ASSERT_TRUE(guideShown());
    const std::string path = "/zoq" + std::string(QVMRoboAdvisorHandler::kSwitchPath);
    // Neither an HTTP 500 nor an envelope with code 9 changes the shown state; only the third
    // read, which succeeds, applies the stored "false".
    service().state().forceHTTPStatus(path, 500);
    service().state().setRoboSwitchData("false");
    reappear();
    EXPECT_TRUE(guideShown());
    service().state().forceEnvelopeCode(path, 9, 1, "busy");
    reappear();
    EXPECT_TRUE(guideShown());
    reappear();  // the next read succeeds
    EXPECT_TRUE(pictureShown());
    // The guide keeps turning while it is hidden.
    const double before = robo->guideView()->angle1;
    runFor(2);
    // The guide is still in the window under the picture, so its chain keeps running: 2 seconds
    // add two 60° steps, 120 in all.
    EXPECT_DOUBLE_EQ(robo->guideView()->angle1, before + 120);
}

TEST_F(RoboTabTest, UnreachableItNeitherAsksNorKeepsAPullRunning) {
    net::Reachability::shared()->setStatus(net::ReachabilityStatus::NotReachable);
    show();
    EXPECT_EQ(switchReads(), 0u);
    EXPECT_TRUE(pictureShown());
    pull();
    ASSERT_TRUE(header()->isRefreshing());
    runFor(0.25);  // the header's own action
    EXPECT_TRUE(header()->isRefreshing());
    // With no network, the delayed read sends nothing and the header goes back to idle at 0.5
    // seconds.
    runFor(0.25);  // the delayed read: no network, the header ends at once
    EXPECT_EQ(header()->state(), ui::RefreshState::Idle);
    settle();
    EXPECT_EQ(switchReads(), 0u);
    reappear();
    EXPECT_EQ(switchReads(), 0u);
    // The reachability monitor's "not yet known" counts as unreachable too.
    net::Reachability::shared()->setStatus(net::ReachabilityStatus::Unknown);
    reappear();
    EXPECT_EQ(switchReads(), 0u);
}

TEST_F(RoboTabTest, APullReadsTheSwitchAQuarterSecondAfterItsActionAndEndsTheHeader) {
    show();
    ASSERT_TRUE(guideShown());
    service().state().setRoboSwitchData("false");
    const size_t reads = switchReads();
    pull();
    // The read comes 0.5 seconds after release: 0.25 seconds for the header's action plus a
    // further 0.25. A read at 0.49 would fail here, and the one at 0.5 must end the header and,
    // with the stored "false", show the picture.
    runFor(0.25);
    settle();
    EXPECT_EQ(switchReads(), reads);
    EXPECT_TRUE(header()->isRefreshing());
    runFor(0.24);
    settle();
    EXPECT_EQ(switchReads(), reads);
    runFor(0.01);
    settle();
    EXPECT_EQ(switchReads(), reads + 1);
    EXPECT_EQ(header()->state(), ui::RefreshState::Idle);
    EXPECT_TRUE(pictureShown());
}

TEST_F(RoboTabTest, APendingPullDoesNotKeepTheTabAlive) {
    show();
    pull();
    runFor(0.25);
    // Closing during the quarter-second delay must still free the tab, and the delayed read must
    // then never be sent.
    EXPECT_TRUE(closeAndCheckTheTabIsGone());
    const size_t reads = switchReads();
    runFor(1);
    settle();
    EXPECT_EQ(switchReads(), reads);
}

TEST_F(RoboTabTest, TheStartButtonAsksALoggedOutUserToLogInFirst) {
    show();
    ASSERT_TRUE(UIDriver::tap(robo->guideView()->testButton()));
    runFor(1);
    auto login = presentedLogin();
    ASSERT_TRUE(login);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(requests(Robo::kRiskTestPath).empty());

    logIn();
    ASSERT_TRUE(login->loginSuccessBlock);
    login->loginSuccessBlock();
    // Calling the success block pushes nothing while the login is still presented. The risk-test
    // page is pushed only after the login has gone, with the bottom bar hidden.
    EXPECT_EQ(nav->viewControllers().size(), 1u);  // not before the login has gone
    runFor(1);
    settle();
    EXPECT_FALSE(tabs->presentedViewController());
    ASSERT_TRUE(topPage());
    EXPECT_EQ(topPage()->url, service().apiBase() + Robo::kRiskTestPath);
    EXPECT_TRUE(topPage()->hidesBottomBarWhenPushed());
}

TEST_F(RoboTabTest, ACancelledLoginOpensNothingAndALoggedInUserGoesStraightThere) {
    show();
    ASSERT_TRUE(UIDriver::tap(robo->guideView()->testButton()));
    runFor(1);
    ASSERT_TRUE(presentedLogin());
    // Dismissing the login without logging in leaves the stack at the tab alone.
    tabs->dismissViewControllerAnimated(false);
    runFor(1);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    logIn();
    ASSERT_TRUE(UIDriver::tap(robo->guideView()->testButton()));
    runFor(1);
    settle();
    EXPECT_FALSE(tabs->presentedViewController());
    ASSERT_TRUE(topPage());
    EXPECT_EQ(topPage()->url, service().apiBase() + Robo::kRiskTestPath);
}

TEST_F(RoboTabTest, TheLoginsSuccessBlockDoesNotKeepTheTabAlive) {
    show();
    ASSERT_TRUE(UIDriver::tap(robo->guideView()->testButton()));
    runFor(1);
    auto login = presentedLogin();
    ASSERT_TRUE(login);
    // The block is kept while the login and the tab are released. Calling it after the tab is gone
    // must send no risk-test request.
    auto success = login->loginSuccessBlock;
    tabs->dismissViewControllerAnimated(false);
    login.reset();
    EXPECT_TRUE(closeAndCheckTheTabIsGone());
    logIn();
    success();  // a late success finds no tab and opens nothing
    runFor(1);
    settle();
    EXPECT_TRUE(requests(Robo::kRiskTestPath).empty());
}

TEST_F(RoboTabTest, LearnMoreOpensTheIntroductionWithoutALogin) {
    show();
    ASSERT_TRUE(UIDriver::tapText("了解更多"));
    runFor(1);
    settle();
    EXPECT_FALSE(tabs->presentedViewController());
    ASSERT_TRUE(topPage());
    EXPECT_EQ(topPage()->url, service().apiBase() + Robo::kIntroductionPath);
    // The introduction page must also request its path once it loads.
    EXPECT_TRUE(waitFor([&] { return !requests(Robo::kIntroductionPath).empty(); }));
}

TEST_F(RoboTabTest, TheNavigationBarHidesWhileTheTabShowsAndComesBackWhenItLeaves) {
    show();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Pushing the introduction page shows the bar, and popping back to the tab hides it again.
    robo->didPressedMoreButton();
    runFor(1);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(true);
    runFor(1);
    settle();
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // A second appearance reads the switch again and hides the bar again.
    reappear();
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

} // namespace
