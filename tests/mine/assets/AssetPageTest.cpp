/*
 * Exercises the asset screen: its four product rows, its header that unfolds to show money waiting
 * for confirmation, row taps that depend on login and real-name certification, clearing on logout,
 * and the handling of failed, empty or crossing answers to the total-asset summary request.
 * showAssets pushes the screen and settles, so the summary request sent when the screen appears
 * has already been answered. amounts and figures read the rows and the header back as text for
 * whole-vector comparisons. answerFigures reroutes the summary path to a fixed answer.
 * harvestAmounts is the row text the default answer produces, and zeros is what the rows show
 * without a summary.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "mine/assets/QVMAssetDefaultCell.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/assets/QVMAssetHeaderView.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/assets/QVMAssetViewController.h"
#include "mine/assets/QVMMineZoneViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

class AssetPageTest : public MineScreenTest {
protected:
    std::shared_ptr<QVMAssetViewController> showAssets() {
        auto page = push<QVMAssetViewController>();
        settle();
        return page;
    }
    // Returns null when the row has no cell or its cell is not a QVMAssetDefaultCell; amounts then
    // records "no row", so the comparison shows which slot failed.
    static std::shared_ptr<QVMAssetDefaultCell> row(const std::shared_ptr<QVMAssetViewController>& page, int r) {
        return std::dynamic_pointer_cast<QVMAssetDefaultCell>(page->tableView->cellForRowAtIndexPath({0, r}));
    }
    // The four rows' amounts, in row order.
    static std::vector<std::string> amounts(const std::shared_ptr<QVMAssetViewController>& page) {
        std::vector<std::string> out;
        for (int r = 0; r < 4; ++r) {
            auto cell = row(page, r);
            out.push_back(cell ? cell->rightLabel()->text() : "no row");
        }
        return out;
    }
    // The header the table shows, and its three shared figures.
    static std::vector<std::string> figures(const std::shared_ptr<QVMAssetViewController>& page) {
        // The cast is to the shared base class so that both the folded header and the unfolded one
        // can be read; a missing header gives an empty vector, which matches no expected figures.
        auto header = std::dynamic_pointer_cast<QVMAssetHeaderBase>(page->tableView->headerViewForSection(0));
        if (!header) return {};
        return {header->totalMoneyLabel->text(), header->yesterdayProfitLabel->text(),
                header->totalProfitLabel->text()};
    }
    // The stand-in answers the summary with these figures from now on.
    void answerFigures(const json& data) {
        // The route replaces the summary answer for every later POST to that path; data is
        // captured by value, so the caller's json need not outlive this call.
        service().route("POST", QVMAssetHandler::kTotalAssetPath, [data](const svc::ServiceRequest&) {
            return svc::ServiceReply::json({{"retcode", 0}, {"data", data}});
        });
    }
    // In row order: the three products, then the fund.
    const std::vector<std::string> harvestAmounts = {"3,000.00", "10,000.00", "21,789.12", "20,000.00"};
    const std::vector<std::string> zeros = {"0.00", "0.00", "0.00", "0.00"};
};

TEST_F(AssetPageTest, TheRowsShowEachProductAndItsHolding) {
    logIn();
    auto page = showAssets();
    EXPECT_EQ(page->navigationItem()->title(), "资产");
    // No way back: neither the base screen's item nor the bar's own button.
    EXPECT_FALSE(page->navigationItem()->leftBarButtonItem());
    auto bar = UIDriver::find<ui::NavigationBar>();
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->backButton());
    // Only pull-down refresh is offered; there is no footer for loading more.
    EXPECT_FALSE(page->tableView->refreshFooter());
    EXPECT_TRUE(page->tableView->refreshHeader());
    // Opening the screen once sends exactly one summary request.
    EXPECT_EQ(requests(QVMAssetHandler::kTotalAssetPath).size(), 1u);
    ASSERT_EQ(page->tableView->numberOfSections(), 1);
    ASSERT_EQ(page->tableView->numberOfRowsInSection(0), 4);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"沐泉匣", "同卡进出、随时取现"},
        {"周汐计", "最高收益达7.8%"},
        {"恒岚计", "约定利息、本息保障"},
        {"基金", "专家推荐、费率4折起"},
    };
    for (int r = 0; r < 4; ++r) {
        auto cell = row(page, r);
        ASSERT_TRUE(cell) << r;
        EXPECT_EQ(cell->productName()->text(), texts[size_t(r)].first) << r;
        EXPECT_EQ(cell->desc()->text(), texts[size_t(r)].second) << r;
        // Each of the four rows is 77 high.
        EXPECT_EQ(page->tableView->rectForRowAtIndexPath({0, r}).height(), 77) << r;
    }
    EXPECT_EQ(amounts(page), harvestAmounts);
    // The header's figures in order: total money, yesterday's profit, total profit.
    EXPECT_EQ(figures(page), (std::vector<std::string>{"56,789.12", "12.34", "1,234.56"}));

    // A row index outside the four changes nothing; no summary reads "0.00".
    auto cell = row(page, 0);
    // Indexes 4 and -1 leave the cell exactly as row 0 drew it. Index 3 with a null model shows
    // the fund row's text and "0.00". So the product text follows the index, and the amount falls
    // back to zero when there is no model.
    cell->configWithModel(nullptr, 4);
    cell->configWithModel(nullptr, -1);
    EXPECT_EQ(cell->productName()->text(), "沐泉匣");
    EXPECT_EQ(cell->rightLabel()->text(), "3,000.00");
    cell->configWithModel(nullptr, 3);
    EXPECT_EQ(cell->productName()->text(), "基金");
    EXPECT_EQ(cell->rightLabel()->text(), "0.00");

    // The zone screen is a plain base screen.
    auto zone = push<QVMMineZoneViewController>();
    // The zone screen keeps a left bar item and adds no subviews of its own.
    EXPECT_TRUE(zone->navigationItem()->leftBarButtonItem());
    EXPECT_EQ(zone->view()->subviews().size(), 0u);
}

TEST_F(AssetPageTest, TheHeaderUnfoldsOnlyWhenMoneyWaitsAndStaysUntilItsArrowFoldsIt) {
    // The folded arrow's rule.
    auto folded = QVMAssetHeaderView::loadFromFile();
    ASSERT_TRUE(folded);
    EXPECT_EQ(folded->frame().height(), 180);
    struct Case {
        std::optional<double> transit;
        bool arrow;
    };
    // Of these four cases only 0.0001 shows the arrow; 0.00009, a missing value and -1 all hide
    // it.
    for (const auto& c : std::vector<Case>{{0.0001, true}, {0.00009, false}, {std::nullopt, false}, {-1, false}}) {
        auto model = std::make_shared<QVMAssetModel>();
        model->totalTransit = c.transit;
        folded->configWithModel(model);
        // value_or(-99) only labels the missing-value case in the failure message.
        EXPECT_EQ(folded->arrowButton->isHidden(), !c.arrow) << c.transit.value_or(-99);
    }
    // A null model hides the arrow and shows the total as "0.00".
    folded->configWithModel(nullptr);
    EXPECT_TRUE(folded->arrowButton->isHidden());
    EXPECT_EQ(folded->totalMoneyLabel->text(), "0.00");

    logIn();
    auto page = showAssets();
    ASSERT_TRUE(page->headerView());
    EXPECT_EQ(page->tableView->headerViewForSection(0), page->headerView());
    EXPECT_EQ(page->tableView->rectForHeaderInSection(0).height(), 180);
    // The default answer has money waiting, so the folded header offers its arrow, and the waiting
    // label is not on screen yet.
    ASSERT_TRUE(UIDriver::isVisible(page->headerView()->arrowButton));
    EXPECT_FALSE(UIDriver::findByText("转入待确认（元）"));

    // Tapping the arrow swaps in the highlight header. That header is 240 high against the folded
    // 180, and it shows the waiting amount alongside the same three figures.
    ASSERT_TRUE(UIDriver::tap(page->headerView()->arrowButton));
    runUntilIdle();
    EXPECT_TRUE(page->isShow());
    auto unfolded = page->headerHighlightView();
    EXPECT_EQ(page->tableView->headerViewForSection(0), unfolded);
    EXPECT_EQ(page->tableView->rectForHeaderInSection(0).height(), 240);
    EXPECT_EQ(unfolded->waitConfirmMoneyLabel->text(), "5,000.00");
    EXPECT_EQ(figures(page), (std::vector<std::string>{"56,789.12", "12.34", "1,234.56"}));
    EXPECT_TRUE(UIDriver::findByText("转入待确认（元）"));

    // Nothing waits any more: the unfolded header stays, its arrow still folds it.
    answerFigures({{"total", 100}, {"total_transit", 0}});
    pull(page->tableView);
    EXPECT_TRUE(page->isShow());
    EXPECT_EQ(unfolded->waitConfirmMoneyLabel->text(), "0.00");
    EXPECT_FALSE(page->tableView->refreshHeader()->isRefreshing());
    ASSERT_TRUE(UIDriver::isVisible(unfolded->arrowButton));
    // Folding goes back to the plain header. Its arrow is now hidden because nothing waits, and
    // the figures missing from the answer read "0.00".
    ASSERT_TRUE(UIDriver::tap(unfolded->arrowButton));
    runUntilIdle();
    EXPECT_FALSE(page->isShow());
    EXPECT_EQ(page->tableView->headerViewForSection(0), page->headerView());
    EXPECT_TRUE(page->headerView()->arrowButton->isHidden());
    EXPECT_EQ(figures(page), (std::vector<std::string>{"100.00", "0.00", "0.00"}));
}

// For a logged-in, certified user, each row records its own event once and pushes a web screen at
// the service base plus the row's path, with the bottom bar hidden. The screen is popped and the
// page awaited before the next row is tapped.
TEST_F(AssetPageTest, EachRowOpensItsAccountPageForACertifiedUserAfterItsEvent) {
    logIn();
    certify();
    auto page = showAssets();
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"zoq_click_zc_fjq", "/m/fjq/mywallet.do"},
        {"zoq_click_zc_smv", "/m/smv/account/smvaccount.do"},
        {"zoq_click_zc_tpk", "/m/tpk/account/account.do"},
        {"zoq_click_zc_jj", "/m/fjq/myfund.do"},
    };
    for (int r = 0; r < 4; ++r) {
        const auto& [event, path] = rows[size_t(r)];
        tapView(row(page, r));
        auto web = topAs<QVMBaseWebViewController>();
        ASSERT_TRUE(web) << path;
        EXPECT_EQ(web->url, service().apiBase() + path);
        EXPECT_TRUE(web->hidesBottomBarWhenPushed());
        EXPECT_EQ(recordedCount(event), 1u) << event;
        stack->popViewControllerAnimated(false);
        runFor(1);
        ASSERT_EQ(top(), page);
    }
}

// With no login there is no summary, so every row shows zero.
TEST_F(AssetPageTest, ALoggedOutTapAsksForTheLoginAndAnUncertifiedOneForTheRealName) {
    auto page = showAssets();
    EXPECT_EQ(amounts(page), zeros);

    // Logged out: the login, no event; its success closes it and opens nothing.
    tapView(row(page, 3));
    // The login is presented inside a navigation controller rather than pushed on the stack.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<QVMLoginViewController>(nav->topViewController());
    ASSERT_TRUE(login && login->loginSuccessBlock);
    // The user is logged in before the success block runs, so the block sees a logged-in user.
    // Even so, it only dismisses the login: no event is recorded and no account page opens.
    logIn();
    login->loginSuccessBlock();
    runFor(1);
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_EQ(top(), page);
    EXPECT_EQ(recordedCount("zoq_click_zc_jj"), 0u);

    // Logged in, not certified: the event, then the real-name screen; leaving
    // it by its back button returns to the page without the account page.
    tapView(row(page, 3));
    // For an uncertified user the row's event is recorded before the real-name screen is pushed.
    EXPECT_EQ(recordedCount("zoq_click_zc_jj"), 1u);
    auto cert = topAs<QVMRealNameAuthenticatingViewController>();
    ASSERT_TRUE(cert);
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_EQ(top(), page);

    // Its success opens the account page above it.
    tapView(row(page, 0));
    cert = topAs<QVMRealNameAuthenticatingViewController>();
    ASSERT_TRUE(cert && cert->certSuccessBlock);
    certify();
    cert->certSuccessBlock();
    runFor(1);
    auto web = topAs<QVMBaseWebViewController>();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url, service().apiBase() + "/m/fjq/mywallet.do");
    const auto screens = stack->viewControllers();
    ASSERT_GE(screens.size(), 2u);
    EXPECT_EQ(screens[screens.size() - 2], cert);
}

TEST_F(AssetPageTest, ALogoutEmptiesThePageAtOnceAndDropsTheAnswerOnItsWay) {
    logIn();
    auto page = showAssets();
    ASSERT_TRUE(page->headerView());
    EXPECT_EQ(amounts(page), harvestAmounts);

    // The page is emptied with no run of the loop in between, so the logout clears the model, the
    // rows, the header figures and the arrow at once.
    QVMUser::sharedUser()->quitLogin();
    EXPECT_FALSE(page->assetModel());
    EXPECT_EQ(amounts(page), zeros);
    EXPECT_EQ(figures(page), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    EXPECT_TRUE(page->headerView()->arrowButton->isHidden());

    // The next appearance asks again.
    const size_t asked = requests(QVMAssetHandler::kTotalAssetPath).size();
    // Pushing and popping another screen makes the page appear again, which sends exactly one more
    // summary request.
    push(std::make_shared<QVMBaseViewController>());
    stack->popViewControllerAnimated(false);
    runFor(1);
    settle();
    EXPECT_EQ(requests(QVMAssetHandler::kTotalAssetPath).size(), asked + 1);

    // An answer that was on its way at the logout puts nothing on the page,
    // and a pull that waited for it ends.
    logIn();
    pull(page->tableView);
    EXPECT_EQ(amounts(page), harvestAmounts);
    // The summary is held after a refresh begins. Once one request is parked, the logout ends the
    // refresh at once. The answer released afterwards leaves the model empty.
    service().state().holdPath(QVMAssetHandler::kTotalAssetPath);
    page->tableView->refreshHeader()->beginRefreshing();
    runFor(1);
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(QVMAssetHandler::kTotalAssetPath) == 1; }));
    QVMUser::sharedUser()->quitLogin();
    EXPECT_FALSE(page->tableView->refreshHeader()->isRefreshing());
    service().state().releasePath(QVMAssetHandler::kTotalAssetPath);
    settle();
    EXPECT_FALSE(page->assetModel());
    EXPECT_EQ(amounts(page), zeros);
}

TEST_F(AssetPageTest, AFailedOrEmptyAnswerKeepsTheFiguresAndALaterAnswerWins) {
    logIn();
    auto page = showAssets();
    EXPECT_EQ(amounts(page), harvestAmounts);

    struct Case {
        const char* what;
        int code;
        int count;
    };
    // A server refusal, and an end with neither reply nor error (the refresh
    // budget spent): the figures stay, no message, the pull ends.
    for (const auto& c : std::vector<Case>{{"refusal", 1234, 1}, {"no answer", -402, 4}}) {
        service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, c.code, c.count, "暂不可用");
        pull(page->tableView);
        EXPECT_FALSE(page->tableView->refreshHeader()->isRefreshing()) << c.what;
        ASSERT_TRUE(page->assetModel()) << c.what;
        EXPECT_EQ(amounts(page), harvestAmounts) << c.what;
        EXPECT_TRUE(messages().empty()) << c.what;
    }

    // Of two requests on their way only the later one's answer shows, though
    // the earlier one arrives last.
    auto total = [](int amount) { return json{{"retcode", 0}, {"data", {{"fjq_total", amount}}}}; };
    auto count = answerInTurn(QVMAssetHandler::kTotalAssetPath, {total(1), total(2)}, [&] { page->getNetwork(); },
                              [&] { page->getNetwork(); });
    settle();
    ASSERT_EQ(count->load(), 2u);
    EXPECT_EQ(row(page, 0)->rightLabel()->text(), "2.00");

    // A success without a usable "data" leaves no summary.
    service().route("POST", QVMAssetHandler::kTotalAssetPath,
                    [](const svc::ServiceRequest&) { return svc::ServiceReply::json({{"retcode", 0}}); });
    pull(page->tableView);
    EXPECT_FALSE(page->assetModel());
    EXPECT_EQ(amounts(page), zeros);
}

} // namespace
