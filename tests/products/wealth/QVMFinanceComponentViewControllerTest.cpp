/*
 * Drives the wealth tab of the launched app shell. The component screen is the root of the second
 * tab's navigation controller and switches between the query list and the fund list through a
 * segmented control placed in the navigation bar. Helpers reach that screen through the app
 * delegate's tab controller. open() marks the home coach mark as seen, closes the launch advert
 * and selects the tab, so each test starts on the query list. Recorded event counts by key show
 * that only real switches are recorded, and that the web-view exit notification selects the tab
 * and list its target names. They also show that search and scan pushes hide the segmented
 * control.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SegmentedControl.h"
#include "products/home/QVMZOQHomeViewController.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "products/wealth/QVMFundViewController.h"
#include "products/wealth/QVMQueryViewController.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/app/QVMTabBarController.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

using harness::UIDriver;
using State = QVMFinanceComponentViewController::State;

// The wealth tab inside the launched app.
class WealthTabTest : public AppShellTest {
protected:
    std::shared_ptr<QVMTabBarController> tabs() { return delegate_->tabController(); }
    std::shared_ptr<ui::NavigationController> nav() {
        // The wealth tab is at index 1 and wraps its screen in a navigation controller; the cast
        // gives null if that does not hold.
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[1]);
    }
    std::shared_ptr<QVMFinanceComponentViewController> wealth() {
        return std::dynamic_pointer_cast<QVMFinanceComponentViewController>(nav()->viewControllers().front());
    }
    void open() {
        // With the coach mark marked as seen, the home overlay does not cover the taps that
        // follow.
        defaults()->setBool(true, QVMZOQHomeViewController::kShadeShowedKey);  // the home's coach mark seen
        launch();
        // The launch's pop-over advert goes first.
        if (auto ad = tabs()->adView()) ad->didPressedCloseButton();
        runFor(1);
        // Running and settling twice after selecting the tab lets its appearance and the lists'
        // first loads finish.
        tabs()->setSelectedIndex(1);
        settle();
        runFor(1);
        settle();
    }
    size_t count(const std::string& key) { return recordedCount(key); }
    bool fundListShown() {
        // The fund list counts as shown only when it is current and visible, and the query list's
        // view has been removed from the hierarchy.
        return wealth()->currentVC() == wealth()->fundVC() && UIDriver::isVisible(wealth()->fundVC()->view()) &&
               !wealth()->queryVC()->view()->superview();
    }
    static void exit(const char* target) {
        // The target is posted both in the user-info map and as the JSON payload.
        fnd::NotificationCenter::defaultCenter()->postWithUserInfo("exitWebViewToNative", {{"target", target}},
                                                                   nlohmann::json{{"target", target}});
    }
};

TEST_F(WealthTabTest, TheSwitchRecordsOnlyRealChangesAndCarriesTheSearchItem) {
    open();
    auto w = wealth();
    // Both lists load with the tab; the fixed-term list shows.
    EXPECT_TRUE(w->queryVC()->isViewLoaded());
    EXPECT_TRUE(w->fundVC()->isViewLoaded());
    EXPECT_EQ(w->currentVC(), w->queryVC());
    EXPECT_EQ(w->segmentControler()->selectedSegmentIndex(), 0);
    EXPECT_FALSE(w->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(count(QVMFinanceComponentViewController::kQueryEvent), 0u);
    // The entry event is recorded once as the tab appears, but showing the initial list records no
    // switch event.
    EXPECT_EQ(count(QVMFinanceComponentViewController::kInEvent), 1u);
    EXPECT_EQ(w->segmentControler()->superview(), nav()->navigationBar());
    EXPECT_TRUE(UIDriver::isVisible(w->segmentControler()));

    ASSERT_TRUE(UIDriver::tapText("基金理财"));
    runFor(1);
    settle();
    EXPECT_TRUE(fundListShown());
    EXPECT_EQ(w->state(), State::Fund);
    EXPECT_EQ(count(QVMFinanceComponentViewController::kFundEvent), 1u);
    EXPECT_EQ(w->navigationItem()->rightBarButtonItem(), w->searchItem());
    // The segment already chosen changes nothing.
    ASSERT_TRUE(UIDriver::tapText("基金理财"));
    // Neither tapping the selected segment nor calling turnToFundState directly may raise the
    // count above 1.
    w->turnToFundState();
    runFor(1);
    EXPECT_EQ(count(QVMFinanceComponentViewController::kFundEvent), 1u);

    ASSERT_TRUE(UIDriver::tapText("恒岚计"));
    runFor(1);
    settle();
    EXPECT_EQ(w->currentVC(), w->queryVC());
    EXPECT_FALSE(w->fundVC()->view()->superview());
    EXPECT_EQ(count(QVMFinanceComponentViewController::kQueryEvent), 1u);
    EXPECT_FALSE(w->navigationItem()->rightBarButtonItem());

    // From the home page.
    tabs()->setSelectedIndex(0);
    settle();
    tabs()->setSelectedIndex(1);
    w->turnToFundState();
    runFor(1);
    settle();
    EXPECT_TRUE(fundListShown());
    EXPECT_EQ(count(QVMFinanceComponentViewController::kFundEvent), 2u);
    w->turnToQueryState();
    runFor(1);
    EXPECT_EQ(w->state(), State::Query);
    EXPECT_EQ(count(QVMFinanceComponentViewController::kQueryEvent), 2u);
}

TEST_F(WealthTabTest, AnH5ExitSelectsTheTabAndResetsTheListAskedFor) {
    open();
    auto w = wealth();
    auto fund = w->fundVC();
    ASSERT_TRUE(UIDriver::tapText("基金理财"));
    runFor(1);
    settle();
    fund->dropDownView()->toggleMenuAtIndex(0);
    runFor(1);
    ASSERT_TRUE(UIDriver::tapText("货币型"));
    settle();
    EXPECT_TRUE(fund->isSpecialList);
    tabs()->setSelectedIndex(0);
    settle();

    // The exit arrives while the home tab is selected. It selects tab 1, shows the fund list, and
    // clears its filter, so isSpecialList is false and firstListSelect is -1.
    exit("licai_fund");
    runFor(1);
    settle();
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
    EXPECT_TRUE(fundListShown());
    EXPECT_FALSE(fund->isSpecialList);
    EXPECT_EQ(fund->firstListSelect, -1);

    const size_t switches = count(QVMFinanceComponentViewController::kQueryEvent);
    exit("licai_tpk");
    runFor(1);
    settle();
    EXPECT_EQ(w->currentVC(), w->queryVC());
    EXPECT_EQ(count(QVMFinanceComponentViewController::kQueryEvent), switches + 1);
    // Already shown: no switch, only the reset.
    exit("licai_tpk");
    runFor(1);
    EXPECT_EQ(count(QVMFinanceComponentViewController::kQueryEvent), switches + 1);

    // fintech selects tab 2. An unknown target, or a post whose user-info map lacks the target,
    // leaves that selection unchanged.
    exit("fintech");
    EXPECT_EQ(tabs()->selectedIndex(), 2u);
    exit("elsewhere");
    EXPECT_EQ(tabs()->selectedIndex(), 2u);
    fnd::NotificationCenter::defaultCenter()->postWithUserInfo("exitWebViewToNative", {}, nlohmann::json("licai_fund"));
    EXPECT_EQ(tabs()->selectedIndex(), 2u);
}

TEST_F(WealthTabTest, SearchOpensFromTheFundListAndTheSwitchHidesUnderIt) {
    open();
    auto w = wealth();
    ASSERT_TRUE(UIDriver::tapText("基金理财"));
    runFor(1);
    settle();
    // The right bar item opens search. This records the search event and, as the wealth screen is
    // covered, one exit event.
    ASSERT_TRUE(UIDriver::tapBarItem(false, 0));
    runFor(1);
    settle();
    EXPECT_EQ(count(QVMFinanceComponentViewController::kSearchEvent), 1u);
    auto search = std::dynamic_pointer_cast<QVMSearchFundViewController>(nav()->topViewController());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->hidesBottomBarWhenPushed());
    EXPECT_FALSE(UIDriver::isVisible(w->segmentControler()));
    EXPECT_EQ(count(QVMFinanceComponentViewController::kOutEvent), 1u);
    ASSERT_TRUE(UIDriver::tapText("取消"));
    runFor(1);
    settle();
    EXPECT_EQ(nav()->topViewController(), w);
    EXPECT_TRUE(UIDriver::isVisible(w->segmentControler()));
    // Cancelling back to the wealth screen records a second entry event.
    EXPECT_EQ(count(QVMFinanceComponentViewController::kInEvent), 2u);

    // The unreachable scan item still pushes the scanner.
    w->scanItemClick();
    // Calling scanItemClick directly still pushes a new screen and hides the segmented control.
    runFor(1);
    EXPECT_NE(nav()->topViewController(), w);
    EXPECT_FALSE(UIDriver::isVisible(w->segmentControler()));
}

} // namespace

namespace {

TEST_F(WealthTabTest, TheExitObserverEndsWithTheScreen) {
    open();
    auto lone = QVMFinanceComponentViewController::create();
    // The weak pointer shows that the separately created screen is destroyed with its last
    // reference. The exit that follows is handled by the tab's own screen, which switches to the
    // fund list.
    std::weak_ptr<QVMFinanceComponentViewController> weak = lone;
    lone.reset();
    EXPECT_FALSE(weak.lock());
    // Only the tab's own screen hears it; the gone one is not called.
    exit("licai_fund");
    runFor(1);
    settle();
    EXPECT_EQ(wealth()->state(), State::Fund);
}

} // namespace
