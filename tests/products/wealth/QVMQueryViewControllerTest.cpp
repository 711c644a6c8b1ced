/*
 * Drives QVMQueryViewController, the fixed-term product list, through the QueryListTest fixture.
 * It checks the first load and later reloads, each menu's request codes and recorded events,
 * paging, empty and failed states, late replies, reset, and the countdown. It ends with the buy
 * gate of login, real-name check and pay page. Each step acts, settles, then compares
 * listRequests() with kFirstPage plus the filters. A bare listRequests() call discards the
 * requests so far.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/products/wealth/WealthListFixture.h"

namespace {

using harness::UIDriver;

// Every first-page request carries page number 1 and size 10, with no filter codes.
const QueryListTest::Form kFirstPage{{"pageNum", "1"}, {"defaultSize", "10"}};

// True only when the view is attached, visible, in the given state and exactly covering the
// table's frame.
bool loadingStateShows(const std::shared_ptr<QVMQueryViewController>& list, long state) {
    auto view = list->loadingStateView();
    return view->superview() && UIDriver::isVisible(view) && view->loadingState() == state &&
           view->frame() == list->myTableView()->frame();
}

TEST_F(QueryListTest, TheFirstShowingLoadsOnceWithTheIndicatorAndEachReturnWithout) {
    EXPECT_EQ(QVMQueryViewController::firstLoadCount(), 0);
    service().state().holdPath(kListPath);
    show(false);
    runUntilIdle();
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    service().state().releasePath(kListPath);
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    // The first load sends only the paging fields.
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_EQ(names().size(), 10u);
    EXPECT_EQ(names()[0], "恒岚计·企融101期");
    EXPECT_EQ(QVMQueryViewController::firstLoadCount(), 1);
    // The countdown timer runs while the list is shown.
    ASSERT_TRUE(list->timer());
    // The list records nothing of its own (the tab and the fund list beside it do).
    for (const auto& line : requests("/app/collect"))
        for (const char* own : {"_cplx_", "_tzqx_", "_nhsy", "_tpklb_"}) EXPECT_EQ(line.body.find(own), std::string::npos);
    EXPECT_FALSE(list->dropDownView()->isOpen());
    for (int s = 0; s < 3; ++s) EXPECT_EQ(list->dropDownView()->selectedRowInSection(s), 0);

    // Away on the other tab the timer stops; back, page 1 again without the indicator.
    list->loadMoreData();
    settle();
    listRequests();
    tabs->setSelectedIndex(1);
    runFor(1);
    // Leaving the tab stops the timer.
    EXPECT_FALSE(list->timer());
    service().state().holdPath(kListPath);
    tabs->setSelectedIndex(0);
    runUntilIdle();
    // The held reply shows that a return loads without the waiting indicator.
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    service().state().releasePath(kListPath);
    settle();
    EXPECT_TRUE(list->timer());
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_EQ(names().size(), 10u);

    // The same after a pushed page: a tap on a row opens the product's detail.
    ASSERT_TRUE(UIDriver::tap(cellOf(0)->financeTitleLabel));
    runFor(1);
    settle();
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    ASSERT_TRUE(waitFor([&] { return requests(QVMQueryViewController::kDetailPath).size() == 1u; }));
    auto detail = requests(QVMQueryViewController::kDetailPath);
    // The encrypted id as a query value: "+", "/" and "=" arrive as they are.
    EXPECT_EQ(detail[0].query, "encryptId=Q1ZN%2BdHBr%2FMDAx%3D");
    EXPECT_EQ(detail[0].param("encryptId"), "Q1ZN+dHBr/MDAx=");
    EXPECT_TRUE(recorded(QVMQueryViewController::kDetailEvent));
    EXPECT_FALSE(table()->indexPathForSelectedRow());
    // The pushed detail page stops the timer too; popping it restarts the timer and reloads page
    // 1.
    EXPECT_FALSE(list->timer());
    listRequests();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_TRUE(list->timer());
    // Returns do not count as a first load.
    EXPECT_EQ(QVMQueryViewController::firstLoadCount(), 1);
}

TEST_F(QueryListTest, EachMenuItemSendsItsCodeAndRecordsItsKey) {
    show();
    listRequests();
    struct Case {
        int section;
        const char* item;
        const char* key;
        Form form;  // beyond page and size
    } cases[] = {
        {1, "90-180天", "zoq_click_tzqx_lt180", {{"tzqx", "second"}}},
        {0, "金融企业类", "zoq_click_cplx_qiye", {{"cplx", "jryzqy"}, {"tzqx", "second"}}},
        {0, "信贷机构类", "zoq_click_cplx_xdjg", {{"cplx", "jxxdjgl"}, {"tzqx", "second"}}},
        {0, "银行保险类", "zoq_click_cplx_yhbx", {{"cplx", "yhbxl"}, {"tzqx", "second"}}},
        {1, "90天以下", "zoq_click_tzqx_lt90", {{"cplx", "yhbxl"}, {"tzqx", "first"}}},
        {1, "180-365天", "zoq_click_tzqx_lt365", {{"cplx", "yhbxl"}, {"tzqx", "three"}}},
        {1, "365天以上", "zoq_click_tzqx_>365", {{"cplx", "yhbxl"}, {"tzqx", "four"}}},
        {2, "6%以下", "zoq_click_nhsy_lt6%", {{"cplx", "yhbxl"}, {"tzqx", "four"}, {"nhsy", "first"}}},
        {2, "6-8%", "zoq_click_nhsylt8%", {{"cplx", "yhbxl"}, {"tzqx", "four"}, {"nhsy", "second"}}},
        {2, "8-10%", "zoq_click_nhsylt10%", {{"cplx", "yhbxl"}, {"tzqx", "four"}, {"nhsy", "three"}}},
        {2, "10%以上", "zoq_click_nhsy>10%", {{"cplx", "yhbxl"}, {"tzqx", "four"}, {"nhsy", "four"}}},
        {2, "全部", "zoq_click_nhsy_qb", {{"cplx", "yhbxl"}, {"tzqx", "four"}}},
        {1, "全部", "zoq_click_tzqx_qb", {{"cplx", "yhbxl"}}},
        {0, "全部", "zoq_click_cplx_qb", {}},
    };
    for (const auto& c : cases) {
        pick(c.section, c.item);
        // The rows are cleared as soon as a menu item is picked, before the reply.
        EXPECT_TRUE(list->tpkDataArray.empty()) << c.item;  // emptied at once
        settle();
        Form form = kFirstPage;
        form.insert(c.form.begin(), c.form.end());
        EXPECT_EQ(listRequests(), std::vector<Form>{form}) << c.item;
        EXPECT_TRUE(recorded(c.key)) << c.key;
        // The bar shows the pick (the menu's title for "全部").
        const std::string shown = list->dropDownView()->sectionViews()[size_t(c.section)]->titleLabel()->text();
        // Picking "全部" puts the menu's own title back on the bar instead of the item's text.
        EXPECT_EQ(shown, std::string(c.item) == "全部" ? list->topViewTitleArray()[size_t(c.section)].first : c.item);
    }
    // A row outside a menu yields nothing and records nothing.
    const size_t lines = requests("/app/collect").size();
    // Rows outside a menu give false and record no event.
    EXPECT_FALSE(list->tpkFilterFirstListSelect(4));
    EXPECT_FALSE(list->tpkFilterThirdListSelect(-1));
    settle();
    EXPECT_EQ(requests("/app/collect").size(), lines);
}

TEST_F(QueryListTest, TheFooterFollowsTheLastPageAndAnEmptyListSaysSo) {
    show();
    listRequests();
    ASSERT_TRUE(table()->refreshFooter());
    pullPastTheEnd();
    EXPECT_EQ(listRequests(), (std::vector<Form>{{{"pageNum", "2"}, {"defaultSize", "10"}}}));
    EXPECT_EQ(names().size(), 20u);
    EXPECT_EQ(list->tpkCurrentPage, 2);
    // After the second page, the current page is 2 and the last page is 1.
    EXPECT_EQ(list->tpkLastPage, 1);
    ASSERT_TRUE(table()->refreshFooter());
    pullPastTheEnd();
    EXPECT_EQ(listRequests(), (std::vector<Form>{{{"pageNum", "3"}, {"defaultSize", "10"}}}));
    EXPECT_EQ(names().size(), 25u);
    // Page 3 holds 5 products, so 25 in all, ending with the 125th.
    EXPECT_EQ(names().back(), "恒岚计·企融125期");
    EXPECT_FALSE(table()->refreshFooter());
    pullPastTheEnd();
    // A pull after the last page sends nothing.
    EXPECT_TRUE(listRequests().empty());
    EXPECT_FALSE(table()->refreshFooter());

    // A pull on the header replaces the list with page 1.
    list->refreshData();
    settle();
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_EQ(names().size(), 10u);
    EXPECT_TRUE(table()->refreshFooter());

    // One page only: no footer. No product at all: the no-data view, without a button.
    pick(1, "180-365天");
    settle();
    // The "180-365天" filter has one page of 5, so no footer.
    EXPECT_EQ(names().size(), 5u);
    EXPECT_FALSE(table()->refreshFooter());
    pick(0, "银行保险类");
    pick(1, "365天以上");
    settle();
    EXPECT_TRUE(names().empty());
    // Bank type with over 365 days matches nothing, so the no-data view shows, and its button is
    // hidden.
    EXPECT_TRUE(loadingStateShows(list, LoadingStateNoData));
    EXPECT_TRUE(UIDriver::findByText("暂无数据"));
    EXPECT_FALSE(UIDriver::isVisible(list->loadingStateView()->clickButton));
    pick(1, "全部");
    settle();
    // Clearing the period filter brings back 8 products and removes the no-data view.
    EXPECT_EQ(names().size(), 8u);
    EXPECT_FALSE(list->loadingStateView()->superview());
}

TEST_F(QueryListTest, AFailedLoadShowsTheNetworkErrorAndItsButtonStartsFromPageOne) {
    service().state().forceEnvelopeCode(kListPath, 500);
    show();
    // A failing first load shows the error view and hides the waiting indicator.
    EXPECT_TRUE(loadingStateShows(list, LoadingStateNetworkError));
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    EXPECT_TRUE(names().empty());
    listRequests();
    ASSERT_TRUE(UIDriver::tapText("网络错误"));
    settle();
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_EQ(names().size(), 10u);
    EXPECT_FALSE(list->loadingStateView()->superview());

    // A failed load-more: the footer stops spinning, and the retry replaces the list.
    service().state().forceEnvelopeCode(kListPath, 500);
    pullPastTheEnd();
    EXPECT_EQ(listRequests(), (std::vector<Form>{{{"pageNum", "2"}, {"defaultSize", "10"}}}));
    // A failed load-more shows the same error view but keeps the 10 rows under it and stops the
    // footer's spinner.
    EXPECT_TRUE(loadingStateShows(list, LoadingStateNetworkError));
    ASSERT_TRUE(table()->refreshFooter());
    EXPECT_FALSE(table()->refreshFooter()->isRefreshing());
    EXPECT_EQ(names().size(), 10u);  // kept under the error view
    ASSERT_TRUE(UIDriver::tapText("网络错误"));
    settle();
    // The retry starts again from page 1 and replaces the list instead of appending to it.
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    EXPECT_EQ(names().size(), 10u);

    // The filter bar stays usable over the error view.
    service().state().forceEnvelopeCode(kListPath, 500);
    list->refreshData();
    settle();
    EXPECT_TRUE(loadingStateShows(list, LoadingStateNetworkError));
    // A failed refresh stops the header spinner.
    EXPECT_FALSE(table()->refreshHeader()->isRefreshing());
    // A page refused without an error changes nothing, yet stops both pull controls.
    table()->refreshHeader()->beginRefreshing();
    ASSERT_TRUE(table()->refreshFooter());
    table()->refreshFooter()->beginRefreshing();
    // retcode 3 with no error changes no rows, but both pull controls still stop.
    list->doWithTPKResponseData({{"retcode", 3}, {"data", {{"totalpage", 1}, {"list", nlohmann::json::array()}}}});
    EXPECT_FALSE(table()->refreshHeader()->isRefreshing());
    ASSERT_TRUE(table()->refreshFooter());
    EXPECT_FALSE(table()->refreshFooter()->isRefreshing());
    EXPECT_EQ(names().size(), 10u);
    settle();
    pick(0, "信贷机构类");
    settle();
    EXPECT_FALSE(list->loadingStateView()->superview());
    // A menu pick over the error view loads and removes the view.
    EXPECT_EQ(names().size(), 8u);
}

TEST_F(QueryListTest, AReplyToAnOlderRequestIsDropped) {
    // A refresh's unfiltered page answers after the filtered one that followed it.
    show();
    listRequests();
    // The next list reply is held back, so the refresh's unfiltered reply arrives after the
    // filtered one.
    service().state().delayPath(kListPath, 1.0, 1);
    list->refreshData();
    pick(0, "银行保险类");
    settle();
    ASSERT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(names().size(), 8u);
    // Only bank products remain, so the late unfiltered reply was dropped.
    for (const auto& name : names()) EXPECT_NE(name.find("银保"), std::string::npos) << name;
    EXPECT_FALSE(ui::WaitingHUD::isVisible());

    // A reset while a load-more is out: only the reset's page counts.
    pick(0, "全部");
    settle();
    listRequests();
    service().state().delayPath(kListPath, 1.0, 1);
    list->loadMoreData();
    // A reset right after the load-more; the delayed page 2 must not append to the reset's page 1.
    list->resetOriginState();
    settle();
    EXPECT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(names().size(), 10u);
    EXPECT_EQ(names()[0], "恒岚计·企融101期");
}

TEST_F(QueryListTest, ResetPutsTheMenusBackWithoutRecordingAndLoadsUnfiltered) {
    show();
    pick(0, "金融企业类");
    settle();
    listRequests();
    const size_t lines = requests("/app/collect").size();
    list->resetOriginState();
    EXPECT_FALSE(list->tpkDataArray.empty());  // kept until the reply replaces it
    settle();
    EXPECT_EQ(listRequests(), std::vector<Form>{kFirstPage});
    // A reset records no menu events.
    EXPECT_EQ(requests("/app/collect").size(), lines);
    EXPECT_EQ(list->dropDownView()->sectionViews()[0]->titleLabel()->text(), "产品类型");
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(0), 0);
    // The product-type code is cleared.
    EXPECT_FALSE(list->cplx);
    EXPECT_EQ(names().size(), 10u);

    list->dropDownView()->toggleMenuAtIndex(1);
    runFor(1);
    EXPECT_TRUE(list->dropDownView()->isOpen());
    // closeMenu closes an open menu at once, with no run-loop time.
    list->closeMenu();
    EXPECT_FALSE(list->dropDownView()->isOpen());
}

TEST_F(QueryListTest, ARowBeforeItsSaleCountsDownWhileOnScreen) {
    show();
    // The fourth product opens a day after the request.
    table()->scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Top, false);
    runUntilIdle();
    auto cell = cellOf(3);
    ASSERT_TRUE(cell);
    runFor(1);
    const std::string first = cell->buyButton->titleForState(ui::ControlStateNormal).value_or("");
    // The title starts with the countdown prefix once the first tick has run.
    EXPECT_EQ(first.rfind(QVMFinanceCell::kCountdownPrefix, 0), 0u) << first;
    runFor(1);
    const std::string second = cell->buyButton->titleForState(ui::ControlStateNormal).value_or("");
    EXPECT_NE(first, second);
    // The next tick lowers the remaining time, so the title compares smaller.
    EXPECT_LT(second, first);
}

class BuyGateTest : public QueryListTest {
protected:
    void SetUp() override {
        QueryListTest::SetUp();
        // Each buy test starts from a shown list, logged out and uncertified until the test
        // changes that.
        show();
    }
    void buyFirst() {
        ASSERT_TRUE(UIDriver::tap(cellOf(0)->buyButton));
        runFor(1);
        settle();
    }
    // Setting an id number is what the buy gate treats as certified here.
    void certify() { QVMAccountInfo::sharedAccount()->setIdNumber(std::string("110101199003077777")); }
    std::vector<svc::ServiceRequest> payPages() { return requests(QVMQueryViewController::kPayPath); }
    std::shared_ptr<ui::ViewController> top() { return nav->topViewController(); }
};

TEST_F(BuyGateTest, ALoggedOutUserLogsInFirst) {
    buyFirst();
    EXPECT_TRUE(recorded(QVMQueryViewController::kBuyEvent));
    auto loginNav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
    ASSERT_TRUE(loginNav);
    auto login = std::dynamic_pointer_cast<QVMLoginViewController>(loginNav->topViewController());
    ASSERT_TRUE(login);
    EXPECT_TRUE(payPages().empty());

    // The login ends (the demo user is certified): the login goes, the pay page comes.
    logIn();
    certify();
    ASSERT_TRUE(login->loginSuccessBlock);
    // Calling the login success block by hand finishes the login, which dismisses the login screen
    // and goes on to the pay page.
    login->loginSuccessBlock();
    runFor(1);
    settle();
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(top()));
    ASSERT_TRUE(waitFor([&] { return payPages().size() == 1u; }));
    auto pay = payPages();
    // The pay page gets the same encoded id as the detail page.
    EXPECT_EQ(pay[0].query, "encryptId=Q1ZN%2BdHBr%2FMDAx%3D");
}

TEST_F(BuyGateTest, AnUncertifiedUserPassesTheRealNameScreenOrCancelsIt) {
    logIn();
    buyFirst();
    auto cert = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top());
    ASSERT_TRUE(cert);
    EXPECT_TRUE(cert->hidesBottomBarWhenPushed());
    // Cancelling returns to the wealth screen without a pay page.
    cert->leftButtonClick();  // its back button cancels
    runFor(1);
    settle();
    EXPECT_EQ(top(), wealth);
    EXPECT_TRUE(payPages().empty());

    buyFirst();
    cert = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top());
    ASSERT_TRUE(cert);
    certify();
    cert->certSuccessBlock();
    runFor(1);
    settle();
    // The pay page above the real-name screen, which stays.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(nav->viewControllers()[1], cert);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(top()));
    EXPECT_TRUE(waitFor([&] { return payPages().size() == 1u; }));
}

TEST_F(BuyGateTest, ACertifiedUserGoesStraightToPayAndOnlyOnSaleButtonsBuy) {
    logIn();
    certify();
    // The fifth product is for new users only: its button buys nothing.
    table()->scrollToRowAtIndexPath({4, 0}, ui::TableViewScrollPosition::Top, false);
    runUntilIdle();
    ASSERT_TRUE(cellOf(4));
    // Tapping this row's button leaves the wealth screen on top.
    UIDriver::tap(cellOf(4)->buyButton);
    runFor(1);
    settle();
    EXPECT_EQ(top(), wealth);
    table()->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::Top, false);
    runUntilIdle();
    buyFirst();
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(top()));
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
    EXPECT_TRUE(waitFor([&] { return payPages().size() == 1u; }));
}

} // namespace
