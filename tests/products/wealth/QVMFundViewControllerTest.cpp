/*
 * Drives QVMFundViewController through the FundListTest fixture. Filter menus are chosen with
 * pick, pages are pulled, and the loading views, archive, buy and pay pages are checked. Most
 * steps act, call settle so replies land, then compare listRequests() with forms built by page().
 * A bare listRequests() call discards the requests so far, because the next comparison expects
 * only the new ones. recorded() checks that a tap's event key was sent, and codes() and cellOf()
 * read what the table now holds.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "account/login/QVMLoginViewController.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WaitingHUD.h"
#include "products/wealth/QVMFundPages.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/products/wealth/WealthListFixture.h"

namespace {

using harness::UIDriver;

// What every request of the list carries beyond the filters.
FundListTest::Form page(int number, FundListTest::Form more = {}) {
    // Every list request carries page, a page size of 20, producttype 1 and canbuy 1.
    FundListTest::Form form{{"page", std::to_string(number)}, {"pagesize", "20"}, {"producttype", "1"}, {"canbuy", "1"}};
    // Extra keys are added, or replace the base ones: page(1, {{"fundtype", "2"}}) gives five
    // keys.
    for (auto& [k, v] : more) form[k] = v;
    return form;
}

TEST_F(FundListTest, TheFirstDisplayAdoptsTheServersSortField) {
    // Zero before any display, so the single increment below belongs to this first showing.
    EXPECT_EQ(QVMFundViewController::firstLoadCount(), 0);
    // Holding the reply keeps the load pending, so the waiting indicator can be seen before it
    // ends.
    service().state().holdPath(kListPath);
    show(false);
    runUntilIdle();
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    service().state().releasePath(kListPath);
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    EXPECT_EQ(QVMFundViewController::firstLoadCount(), 1);
    // No "fundtype", "sortfield", "risktype", "fundCode" or "keyword".
    EXPECT_EQ(listRequests(), std::vector<Form>{page(1)});
    EXPECT_EQ(codes().size(), 20u);
    // The sort field comes from the reply's defaultrate and not from the request, which sent none.
    EXPECT_EQ(list->secondListSelect, "thisyearrate");
    EXPECT_EQ(list->secondListIndexSelect, 0);
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(1), 0);
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(0), 0);
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(2), 0);
    // Adopting the default also records the event of its menu row.
    EXPECT_TRUE(recorded("zoq_click_jj_ltthisy"));
    EXPECT_EQ(cellOf(0)->increaseDetailLabel->text(), "今年以来");
    // Highest first.
    EXPECT_GE(list->dataArray[0]->thisyearrate, list->dataArray[1]->thisyearrate);

    // The adopted field goes out from the next request on.
    pullPastTheEnd();
    // The sort field was absent from the first request and goes out once adopted.
    EXPECT_EQ(listRequests(), std::vector<Form>{page(2, {{"sortfield", "thisyearrate"}})});
    EXPECT_EQ(codes().size(), 40u);

    // Another default: its menu row, its event, its figure in every row.
    list->secondListSelect.reset();
    list->cleanPageData();
    nlohmann::json reply = {{"retcode", 0},
                            {"data",
                             {{"totalpage", 1},
                              {"defaultrate", "yearrate1"},
                              {"list", {{{"fundcode", "000031"}, {"yearrate1", 12.345}, {"canbuy", 1}}}}}}};
    list->doWithResponseData(reply);
    EXPECT_EQ(list->secondListSelect, "yearrate1");
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(1), 1);
    EXPECT_TRUE(recorded("zoq_click_jj_lt1y"));
    EXPECT_EQ(cellOf(0)->increasePercentLabel->text(), "12.35%");
    EXPECT_EQ(cellOf(0)->increaseDetailLabel->text(), "近1年");
    // A reply with totalpage 1 leaves no footer.
    EXPECT_FALSE(table()->refreshFooter());
    // An unknown default leaves the menu as it is and sends the ordinary default.
    list->secondListSelect.reset();
    // With the index set to -1, an unknown default such as "sevenrate" falls back to thisyearrate
    // and the index stays -1.
    list->secondListIndexSelect = -1;
    reply["data"]["defaultrate"] = "sevenrate";
    list->doWithResponseData(reply);
    EXPECT_EQ(list->secondListSelect, "thisyearrate");
    EXPECT_EQ(list->secondListIndexSelect, -1);
    // A failing code changes nothing.
    list->doWithResponseData({{"retcode", 3}, {"data", {{"list", nlohmann::json::array()}}}});
    EXPECT_EQ(codes(), std::vector<std::string>{"000031"});
}

TEST_F(FundListTest, MoneyAndFinanceFundsSortByYield) {
    show();
    listRequests();
    pick(0, "货币型");
    // The rows are cleared before the reply arrives.
    EXPECT_TRUE(list->dataArray.empty());  // emptied at once
    settle();
    EXPECT_TRUE(recorded("zoq_click_jjlx_hbx"));
    // The money type also sends sortfield thisyearrate, and menu 1 swaps to its two yield items
    // with nothing selected.
    EXPECT_EQ(listRequests(), std::vector<Form>{page(1, {{"fundtype", "2"}, {"sortfield", "thisyearrate"}})});
    EXPECT_EQ(menu(1), (std::vector<std::string>{"七日年化", "万份收益"}));
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(1), -1);
    ASSERT_EQ(codes().size(), 3u);
    // Position 0 in the yield menu: the seven-day yield.
    EXPECT_EQ(cellOf(0)->increaseDetailLabel->text(), "七日年化");
    EXPECT_EQ(cellOf(0)->fundStatuLabel->text(), "货币型");

    pick(1, "万份收益");
    settle();
    EXPECT_TRUE(recorded("zoq_click_jj_wfsy"));
    EXPECT_EQ(listRequests(), std::vector<Form>{page(1, {{"fundtype", "2"}, {"sortfield", "profitrate"}})});
    EXPECT_EQ(cellOf(0)->increaseDetailLabel->text(), "万份收益");
    EXPECT_NE(cellOf(0)->increasePercentLabel->text().find("元"), std::string::npos);

    // Back to an ordinary type: the sort field and its position stay.
    pick(0, "股票型");
    settle();
    // Back on an ordinary type, both the field profitrate and position 1 stay. Row 1 of the
    // five-item menu captions the figure, "近1年".
    EXPECT_EQ(listRequests(), std::vector<Form>{page(1, {{"fundtype", "0"}, {"sortfield", "profitrate"}})});
    EXPECT_EQ(menu(1), (std::vector<std::string>{"今年以来", "近1年", "近3月", "近1月", "近1周"}));
    EXPECT_EQ(list->dropDownView()->selectedRowInSection(1), -1);
    EXPECT_EQ(cellOf(0)->increaseDetailLabel->text(), "近1年");

    pick(0, "理财型");
    settle();
    EXPECT_TRUE(recorded("zoq_click_jjlx_lcx"));
    // The finance type sends no fundtype; it sets producttype to 2 instead.
    Form finance = page(1, {{"sortfield", "profitrate"}});
    finance["producttype"] = "2";
    EXPECT_EQ(listRequests(), std::vector<Form>{finance});
    auto finances = codes();
    std::sort(finances.begin(), finances.end());
    // The finance reply is compared after sorting, so the order of rows does not matter.
    EXPECT_EQ(finances, (std::vector<std::string>{"000044", "000045"}));
    EXPECT_EQ(cellOf(0)->fundStatuLabel->text(), "理财型");
    EXPECT_EQ(menu(1)[0], "七日年化");

    pick(2, "低风险");
    settle();
    EXPECT_TRUE(recorded("zoq_click_tzfx_dfx"));
    // Risk picks send a letter code; this one sends "L".
    finance["risktype"] = "L";
    EXPECT_EQ(listRequests(), std::vector<Form>{finance});
}

TEST_F(FundListTest, EachTypeAndRiskSendsItsValue) {
    show();
    listRequests();
    struct Case {
        int section;
        const char* item;
        const char* key;
        const char* name;
        const char* value;
    } cases[] = {
        {0, "混合型", "zoq_click_jjlx_hhx", "fundtype", "3"},     {0, "指数型", "zoq_click_jjlx_zsx", "fundtype", "5"},
        {0, "债券型", "zoq_click_jjlx_zqx", "fundtype", "1"},     {0, "保本型", "zoq_click_jjlx_bbx", "fundtype", "7"},
        {0, "QDII", "zoq_click_jjlx_qdii", "fundtype", "6"},      {0, "ETF联接", "zoq_click_jjlx_etf", "fundtype", "8"},
        {2, "高风险", "zoq_click_tzfx_gfx", "risktype", "H"},     {2, "中风险", "zoq_click_tzfx_zfx", "risktype", "M"},
        {1, "近1周", "zoq_click_jj_lt1w", "sortfield", "weekrate1"}, {1, "近3月", "zoq_click_jj_lt3m", "sortfield", "quartzrate1"},
        {1, "近1月", "zoq_click_jj_lt1m", "sortfield", "monthrate1"},
    };
    // Picks follow on from one another, so each request carries the filters of earlier cases; only
    // the case's own key is checked.
    for (const auto& c : cases) {
        pick(c.section, c.item);
        settle();
        auto sent = listRequests();
        ASSERT_EQ(sent.size(), 1u) << c.item;
        EXPECT_EQ(sent[0][c.name], c.value) << c.item;
        EXPECT_TRUE(recorded(c.key)) << c.key;
    }
    pick(0, "全部");
    pick(2, "全部");
    settle();
    auto sent = listRequests();
    // Each "全部" pick sends its own request, so there are two. The second drops type and risk but
    // keeps the last sort, monthrate1.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], page(1, {{"sortfield", "monthrate1"}}));
    EXPECT_TRUE(recorded("zoq_click_jjlx_qb"));
    EXPECT_TRUE(recorded("zoq_click_tzfx_qb"));
    // Rows outside a menu give nothing and record nothing.
    const size_t lines = requests("/app/collect").size();
    // Rows outside a menu give -1, false and the default "thisyearrate", and record no event.
    EXPECT_EQ(list->filterFirstListSelect(10), -1);
    EXPECT_FALSE(list->filterThirdListSelect(4));
    EXPECT_EQ(list->filterSecondListSelect(5), "thisyearrate");
    settle();
    EXPECT_EQ(requests("/app/collect").size(), lines);
}

TEST_F(FundListTest, ResetPutsEveryFilterBackAndAdoptsTheDefaultAgain) {
    show();
    pick(0, "货币型");
    pick(2, "低风险");
    settle();
    listRequests();
    // The reset does not clear the rows first; they stay until the reply replaces them.
    list->resetOriginState();
    EXPECT_FALSE(list->dataArray.empty());  // not emptied first
    settle();
    EXPECT_EQ(listRequests(), std::vector<Form>{page(1)});
    EXPECT_EQ(menu(1).size(), 5u);
    // All three menus return to row 0, and the money type's two-item yield menu goes back to five
    // items.
    for (int s = 0; s < 3; ++s) EXPECT_EQ(list->dropDownView()->selectedRowInSection(s), 0);
    EXPECT_EQ(list->secondListSelect, "thisyearrate");
    EXPECT_EQ(codes().size(), 20u);
    EXPECT_FALSE(list->isSpecialList);
    EXPECT_EQ(list->producttype, "1");
}

TEST_F(FundListTest, TheFooterFollowsTheLastPageAndStaleRepliesAreDropped) {
    show();
    listRequests();
    ASSERT_TRUE(table()->refreshFooter());
    pullPastTheEnd();
    pullPastTheEnd();
    // With three pages in the service's data, two pulls give 20 + 20 + 3 = 43 rows and remove the
    // footer.
    EXPECT_EQ(listRequests().size(), 2u);
    EXPECT_EQ(codes().size(), 43u);
    EXPECT_FALSE(table()->refreshFooter());

    // One page of stock funds after a filter and two pages without one.
    pick(0, "股票型");
    settle();
    EXPECT_EQ(codes().size(), 20u);
    ASSERT_TRUE(table()->refreshFooter());
    pullPastTheEnd();
    // The stock filter has 25 funds: 20 plus 5, then no footer.
    EXPECT_EQ(codes().size(), 25u);
    EXPECT_FALSE(table()->refreshFooter());
    listRequests();

    // An older filter's reply that arrives later is dropped.
    service().state().delayPath(kListPath, 1.0, 1);
    pick(0, "混合型");
    pick(0, "货币型");
    settle();
    EXPECT_EQ(listRequests().size(), 2u);
    ASSERT_EQ(codes().size(), 3u);
    // Only money funds (type "2") remain, so the late reply was dropped.
    for (const auto& f : list->dataArray) EXPECT_EQ(f->fundType, "2");

    // A reset while a load-more is out: only the reset's page counts.
    pick(0, "全部");
    settle();
    service().state().delayPath(kListPath, 1.0, 1);
    list->loadMoreData();
    // The reset follows at once; the delayed load-more reply must not append to the reset's page,
    // leaving 20 rows.
    list->resetOriginState();
    settle();
    EXPECT_EQ(codes().size(), 20u);

    // A failure: the network-error view over the table; its button starts again.
    service().state().forceEnvelopeCode(kListPath, 500);
    list->refreshData();
    settle();
    auto state = list->loadingStateView();
    EXPECT_TRUE(state->superview());
    EXPECT_EQ(state->loadingState(), LoadingStateNetworkError);
    EXPECT_EQ(state->frame(), table()->frame());
    EXPECT_EQ(codes().size(), 20u);
    listRequests();
    ASSERT_TRUE(UIDriver::tapText("网络错误"));
    settle();
    // The error view's button sends one fresh request and removes the view once it succeeds.
    EXPECT_EQ(listRequests().size(), 1u);
    EXPECT_FALSE(list->loadingStateView()->superview());
}

TEST_F(FundListTest, ARowOpensTheArchiveAndBuyingGoesThroughLogin) {
    show();
    ASSERT_TRUE(UIDriver::tap(cellOf(0)->fundTitleLabel));
    runFor(1);
    settle();
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(recorded(QVMFundViewController::kArchiveEvent));
    const std::string code = list->dataArray[0]->fundCode;
    // The archive page requests the path that ends in the first row's fund code.
    EXPECT_TRUE(waitFor([&] { return requests("/m/archives/fund/" + code).size() == 1u; }));
    nav->popViewControllerAnimated(false);
    settle();

    // A closed fund's button does nothing.
    int closed = -1, open = -1;
    // Records the last closed and the last open row, so one of each can be tapped below.
    for (size_t i = 0; i < list->dataArray.size(); ++i)
        (list->dataArray[i]->canbuy == 0 ? closed : open) = int(i);
    ASSERT_GE(closed, 0);
    auto closedCell = cellOf(closed);
    ASSERT_TRUE(closedCell);
    EXPECT_EQ(closedCell->bugButton->titleForState(ui::ControlStateNormal), "暂停申购");
    // The disabled button takes the touch and ignores it: no row tap under it.
    const size_t archiveEvents = recordedCount(QVMFundViewController::kArchiveEvent);
    const std::string closedCode = list->dataArray[size_t(closed)]->fundCode;
    EXPECT_TRUE(UIDriver::tap(closedCell->bugButton));
    runFor(1);
    settle();
    EXPECT_FALSE(recorded(QVMFundViewController::kBuyEvent));
    EXPECT_EQ(recordedCount(QVMFundViewController::kArchiveEvent), archiveEvents);
    EXPECT_TRUE(requests("/m/archives/fund/" + closedCode).empty());
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_FALSE(table()->indexPathForSelectedRow());

    // Logged out: the login screen first.
    ASSERT_GE(open, 0);
    ASSERT_TRUE(UIDriver::tap(cellOf(open)->bugButton));
    runFor(1);
    settle();
    EXPECT_TRUE(recorded(QVMFundViewController::kBuyEvent));
    // The login screen may be presented inside a navigation controller, so the top controller is
    // unwrapped when there is one.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMLoginViewController>(
        std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController())
            ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController())->topViewController()
            : tabs->presentedViewController()));
}

TEST_F(FundListTest, ACertifiedBuyerGoesStraightToThePayPage) {
    show();
    auto fund = std::make_shared<QVMFundModel>();
    // The code holds "/", "?", "=" and "&" to check that it reaches the pay page as one query
    // value.
    fund->fundCode = "00/1?x=&y";
    list->goH5Pay(fund);
    runFor(1);
    settle();
    ASSERT_TRUE(waitFor([&] { return requests(QVMFundViewController::kPayPath).size() == 1u; }));
    auto pay = requests(QVMFundViewController::kPayPath);
    // The code stays one query value.
    EXPECT_EQ(pay[0].param("fundcode"), "00/1?x=&y");
    EXPECT_EQ(pay[0].param("__fundBuyBackUrl__"), "app_licai_fund");
}

TEST_F(FundListTest, TheFundCodeStaysOnePathSegmentOfTheArchive) {
    // A code from the reply never climbs out of the archive folder or starts a query.
    EXPECT_EQ(fundpages::archiveURL("../1?x#y"), QVMConfig::apiBase() + "/m/archives/fund/..%2F1%3Fx%23y");
    EXPECT_EQ(fundpages::archiveURL("000001"), QVMConfig::apiBase() + "/m/archives/fund/000001");
}

} // namespace
