/*
 * Drives the whole mine page inside a four-tab bar whose fourth tab holds the page's navigation
 * stack, against the fixture's service. Tests switch tabs to make the page appear again, tap cells
 * and entries through the UI driver, and check which web page is pushed, what is presented over
 * the tabs, which events are recorded and which requests are sent. The login and certification
 * state live in shared singletons that tests change between steps. TearDown drops the tab bar and
 * the page so that no screen outlives its test. Looping tests log out at the end of each pass so
 * the next one starts logged out.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineAssetInfoView.h"
#include "mine/page/QVMMineCellButton.h"
#include "mine/page/QVMMineDiscoverCell.h"
#include "mine/page/QVMMineFinanceCell.h"
#include "mine/page/QVMMineFooterview.h"
#include "mine/page/QVMMineLoginedView.h"
#include "mine/page/QVMMineNavigationView.h"
#include "mine/page/QVMMineProtocol.h"
#include "mine/page/QVMMineUnLoginView.h"
#include "mine/page/QVMMineViewController.h"
#include "mine/page/QVMMineWalletCell.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMSubsidySettingViewController.h"
#include "service/endpoints/AdvertBoard.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/QVMShadeGuideView.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

// The advert position the footer's query asks for; tests fill it on the service's advert board.
constexpr const char* kAdPosition = "ycgl_zhgg";

class MinePageTest : public MineScreenTest {
protected:
    void SetUp() override {
        MineScreenTest::SetUp();
        // Marks the coach mark as already shown; the coach-mark test clears this again.
        defaults()->setBool(true, QVMMineViewController::kShadeShowedKey);
    }
    void TearDown() override {
        // The tabs are taken off the window before the members are released and the fixture tears
        // down.
        if (window) window->setRootViewController(nullptr);
        tabs.reset();
        mine.reset();
        MineScreenTest::TearDown();
    }

    // A fresh tab bar whose fourth tab is the mine page, shown.
    std::shared_ptr<QVMMineViewController> showMine() {
        // mine and stack are kept as members so the helpers and TearDown can reach them.
        mine = std::make_shared<QVMMineViewController>();
        stack = QVMNavigationController::create(mine);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({QVMNavigationController::create(QVMBaseViewController::create()),
                                  QVMNavigationController::create(QVMBaseViewController::create()),
                                  QVMNavigationController::create(QVMBaseViewController::create()), stack});
        // Index 3 is the page's tab. reappear leaves through index 0, and index 2 is the tab the
        // robo entry selects when its switch is off.
        tabs->setSelectedIndex(3);
        window->setRootViewController(tabs);
        runFor(1);
        settle();
        return mine;
    }
    // Another tab and back: the page appears again.
    void reappear() {
        tabs->setSelectedIndex(0);
        runFor(1);
        tabs->setSelectedIndex(3);
        runFor(1);
        settle();
    }

    std::shared_ptr<QVMMineWalletCell> wallet() {
        // Section 0, row 0 is the wallet cell; the result is null if the table has not built it.
        return std::dynamic_pointer_cast<QVMMineWalletCell>(mine->tableView()->cellForRowAtIndexPath({0, 0}));
    }
    std::shared_ptr<QVMMineCellButton> entry(const std::string& title) {
        // Section 1, row 0 is the product grid. Entries are found by title, and the result is null
        // if the grid or the title is missing.
        auto grid = std::dynamic_pointer_cast<QVMMineFinanceCell>(mine->tableView()->cellForRowAtIndexPath({1, 0}));
        if (!grid) return nullptr;
        for (const auto& b : grid->buttons())
            if (b->title() == title) return b;
        return nullptr;
    }
    std::vector<std::string> figures() {
        auto i = mine->loginedView()->assetInfoView();
        // Only the three headline figures; the pending strip is read directly where needed.
        return {i->totalAssetLabel()->text(), i->yetProfitLabel()->text(), i->totalProfitLabel()->text()};
    }
    std::string leftImage() {
        auto item = mine->navigationItem()->leftBarButtonItem();
        // Empty when there is no left item or no picture, so a comparison fails with a readable
        // value instead of crashing.
        return item && item->image() ? item->image()->name() : "";
    }
    size_t assetRequests() { return requests(QVMAssetHandler::kTotalAssetPath).size(); }
    size_t adRequests() { return requests(QVMAdvertQuery::kPath).size(); }

    template <class Screen>
    std::shared_ptr<Screen> presentedTop() {
        // Logins and checks are presented on the tab bar inside a navigation controller. The
        // result is null if nothing is presented or the top screen is of another type.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        return nav ? std::dynamic_pointer_cast<Screen>(nav->topViewController()) : nullptr;
    }
    std::shared_ptr<QVMBaseWebViewController> webOnTop() {
        return std::dynamic_pointer_cast<QVMBaseWebViewController>(stack->topViewController());
    }
    // Back to the page with nothing presented.
    void backToPage() {
        // Dismissing comes before popping, so a presented login or check cannot stay behind.
        if (tabs->presentedViewController()) tabs->dismissViewControllerAnimated(false);
        stack->popToRootViewControllerAnimated(false);
        runFor(1);
        settle();
    }

    // A null id number makes the account uncertified for the gate.
    static void uncertify() { QVMAccountInfo::sharedAccount()->setIdNumber(std::nullopt); }

    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<QVMMineViewController> mine;
};

TEST_F(MinePageTest, ThePageShowsWhatTheLoginStateAndTheLastAnswerGive) {
    struct Case {
        const char* state;
        std::function<void()> before;
        bool loggedIn;
        bool answered;
        std::vector<std::string> figures;
    };
    const std::vector<std::string> zeros = {"0.00", "0.00", "0.00"};
    // The flag makes sure only the case that held the path releases it.
    bool holding = false;  // the first answer waits for the case's checks
    const std::vector<Case> cases = {
        {"logged out", [] {}, false, false, zeros},
        {"logged in, before the first answer",
         [this, &holding] {
             logIn();
             service().state().holdPath(QVMAssetHandler::kTotalAssetPath);
             holding = true;
         },
         true, false, zeros},
        {"logged in, after an answer", [this] { logIn(); }, true, true, {"56,789.12", "12.34", "1,234.56"}},
        {"logged in, the first load failed",
         [this] {
             logIn();
             service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, 1234, 1, "暂不可用");
         },
         true, true, zeros},
    };
    for (const auto& c : cases) {
        c.before();
        mine = std::make_shared<QVMMineViewController>();
        stack = QVMNavigationController::create(mine);
        window->setRootViewController(stack);
        runUntilIdle();
        // Only cases that expect an answer let the service reply before their checks.
        if (c.answered) settle();
        EXPECT_EQ(mine->navigationItem()->title(), "我的账户") << c.state;
        EXPECT_EQ(mine->tableView()->tableHeaderView(),
                  c.loggedIn ? ui::ViewPtr(mine->loginedView()) : ui::ViewPtr(mine->unLoginView()))
            << c.state;
        EXPECT_EQ(leftImage(), c.loggedIn ? "Mine_Personal_Icon" : "Mine_MORE_Icon") << c.state;
        EXPECT_EQ(mine->navigationView()->buttonType(), c.loggedIn ? 0 : 1) << c.state;
        EXPECT_EQ(figures(), c.figures) << c.state;
        // A model exists only after a successful answer. A failed first load leaves none, which
        // its zero figures mark.
        EXPECT_EQ(bool(mine->assetModel()), c.loggedIn && c.answered && c.figures != zeros) << c.state;
        // The protocol shares the controller's model at every stage, including null.
        EXPECT_EQ(mine->protocol()->assetModel, mine->assetModel()) << c.state;
        // Zero figures must always come with a hidden arrow.
        EXPECT_TRUE(mine->loginedView()->assetInfoView()->arrowButton()->isHidden() || c.figures != zeros)
            << c.state;
        // Two sections: the wallet and the products; the parents' row is never shown.
        ASSERT_EQ(mine->tableView()->numberOfSections(), 2) << c.state;
        auto balance = wallet()->balanceLabel();
        EXPECT_EQ(balance->isHidden(), !c.loggedIn) << c.state;
        auto fund = entry("基金");
        ASSERT_TRUE(fund) << c.state;
        EXPECT_EQ(fund->subTitleLabel()->isHidden(), !c.loggedIn) << c.state;
        if (c.loggedIn) {
            // The canned answer gives the fund entry 20,000.00; without it, and logged in, the
            // entry shows 0.00.
            EXPECT_EQ(fund->subTitle(), c.figures == zeros ? "0.00" : "20,000.00") << c.state;
        }
        // exchange reads the flag and clears it in one step, so the path is released once and only
        // by the holding case.
        if (std::exchange(holding, false)) service().state().releasePath(QVMAssetHandler::kTotalAssetPath);
        settle();
        window->setRootViewController(nullptr);
        runUntilIdle();
        // Each pass ends with no page on the window and the user logged out, so the next case's
        // setup starts afresh.
        QVMUser::sharedUser()->quitLogin();
        settle();
    }
}

TEST_F(MinePageTest, TheTableHasTheWalletAndTheProductsUnderTheirHeadersAndTheAdvertBelow) {
    logIn();
    showMine();
    auto table = mine->tableView();
    EXPECT_EQ(table->style(), ui::TableViewStyle::Plain);
    EXPECT_EQ(table->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->frame(), mine->view()->bounds());
    EXPECT_EQ(table->tableFooterView(), mine->footerView());
    // 110/667 of a 667-point screen is 110.
    EXPECT_DOUBLE_EQ(mine->footerView()->frame().height(), 667.0 * 110 / 667);
    // The wallet row is its 68-point panel plus a 10-point divider, 78. The grid is 141 plus 10,
    // 151. Section 0 has no header and section 1 a 40-point one.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 78);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).height(), 151);
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 0);
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 40);
    auto header = table->headerViewForSection(1);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame().width(), 375);
    auto title = header->subviews().empty() ? nullptr : std::dynamic_pointer_cast<ui::Label>(header->subviews()[0]);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "理财");
    EXPECT_EQ(title->frame(), ui::Rect(15, 0, 100, 40));
    // There are three titles though the table shows two sections; the third belongs to the
    // parents' section, which the table never displays.
    EXPECT_EQ(QVMMineProtocol::sectionTitles(), (std::vector<std::string>{"", "理财", "智·生活"}));
    EXPECT_EQ(wallet()->balanceLabel()->text(), "3,000.00");
    EXPECT_EQ(entry("恒岚计")->subTitle(), "21,789.12");
    EXPECT_EQ(entry("智能投顾")->subTitle(), "2,000.00");

    // The parents' row the table never asks for: built all the same, and its
    // "父母理财" entry pushes the subsidy settings.
    auto& protocol = *mine->protocol();
    // Asked of the protocol directly, section 2 is 80 tall and section 3 beyond it is 0.
    EXPECT_EQ(protocol.heightForRowAtIndexPath(*table, {2, 0}), 80);
    EXPECT_EQ(protocol.heightForRowAtIndexPath(*table, {3, 0}), 0);
    auto parents = std::dynamic_pointer_cast<QVMMineDiscoverCell>(protocol.cellForRowAtIndexPath(*table, {2, 0}));
    ASSERT_TRUE(parents);
    // The row is built with the page's model, and since no key of the answer fills it, its holding
    // reads 0.00.
    EXPECT_EQ(parents->buttons()[0]->subTitle(), "0.00");  // no key fills it
    // The blank second slot has no action, so the stack stays at the page.
    parents->buttons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    runFor(1);
    EXPECT_EQ(stack->topViewController(), mine);
    parents->buttons()[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    runFor(1);
    auto subsidy = std::dynamic_pointer_cast<QVMSubsidySettingViewController>(stack->topViewController());
    ASSERT_TRUE(subsidy);
    EXPECT_TRUE(subsidy->hidesBottomBarWhenPushed());
    EXPECT_NE(allLogs().find("--didPressedIntelligenceProduct--"), std::string::npos);
    backToPage();

    // Rows taken again on every reload keep one action per tap.
    for (int i = 0; i < 3; ++i) table->reloadData();
    EXPECT_EQ(wallet()->rechargeButton()->actionCount(ui::ControlEventTouchUpInside), 1u);
    EXPECT_EQ(entry("基金")->actionCount(ui::ControlEventTouchUpInside), 1u);
    // Certified first, so the recharge tap opens its web page straight away, pushed as the stack's
    // second screen.
    certify();
    ASSERT_TRUE(UIDriver::tap(wallet()->rechargeButton()));
    runFor(1);
    ASSERT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_EQ(webOnTop()->url, service().apiBase() + "/m/fjq/recharge.do");
    backToPage();

    // Only the wallet row acts as a row; an entry with another title does nothing.
    mine->protocol()->didSelectRowAtIndexPath(*table, {1, 0});
    auto stranger = QVMMineCellButton::create();
    stranger->setTitle("其他");
    mine->didPressedFinanceProduct(*stranger);
    runFor(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);
    EXPECT_FALSE(tabs->presentedViewController());
}

// Every entry runs through the same sequence. Certified, it opens at once. Uncertified, the check
// is presented: cancelled, nothing opens; passed, the page opens. Logged out, the login comes
// first, and then the check and the page. The entry's event is recorded on every tap, including
// taps that stop at the login or the check.
TEST_F(MinePageTest, EveryEntryGoesThroughTheGate) {
    // The robo switch is on, so the robo entry opens its account page like the others instead of
    // switching tabs.
    QVMRoboAdvisorHandler::shareInstance()->setShouldOpen(true);
    showMine();
    struct Entry {
        const char* name;
        std::function<void()> tap;
        std::string path;
        std::optional<std::string> event;
    };
    // Wraps a tap on the named grid entry; the assertion fails this step if the entry cannot be
    // found or tapped.
    auto tapEntry = [this](const char* title) {
        return [this, title] { ASSERT_TRUE(UIDriver::tap(entry(title))) << title; };
    };
    const std::vector<Entry> entries = {
        {"wallet row", [this] { ASSERT_TRUE(UIDriver::tap(wallet()->titleLabel())); }, "/m/fjq/mywallet.do",
         "zoq_click_zc_fjq"},
        {"recharge", [this] { ASSERT_TRUE(UIDriver::tap(wallet()->rechargeButton())); }, "/m/fjq/recharge.do",
         std::nullopt},
        {"withdraw", [this] { ASSERT_TRUE(UIDriver::tap(wallet()->withdrawButton())); }, "/m/fjq/withdraw.do",
         std::nullopt},
        {"恒岚计", tapEntry("恒岚计"), "/m/tpk/account/account.do", "zoq_click_zc_tpk"},
        {"周汐计", tapEntry("周汐计"), "/m/smv/account/smvaccount.do", "zoq_click_zc_smv"},
        {"基金", tapEntry("基金"), "/m/fjq/myfund.do", "zoq_click_zc_jj"},
        {"智能投顾", tapEntry("智能投顾"), "/m/fintech/account/fintech_account.do", std::nullopt},
    };
    // Checks that the expected web page is on top without a presentation, then returns to the page
    // for the next step.
    auto expectOpened = [this](const Entry& e, const char* how) {
        runFor(1);
        settle();
        auto web = webOnTop();
        ASSERT_TRUE(web) << e.name << ": " << how;
        EXPECT_EQ(web->url, service().apiBase() + e.path) << e.name << ": " << how;
        EXPECT_TRUE(web->hidesBottomBarWhenPushed()) << e.name;
        EXPECT_FALSE(tabs->presentedViewController()) << e.name << ": " << how;
        backToPage();
    };
    auto expectNothingOpened = [this](const Entry& e, const char* how) {
        runFor(1);
        EXPECT_EQ(stack->topViewController(), mine) << e.name << ": " << how;
        EXPECT_FALSE(tabs->presentedViewController()) << e.name << ": " << how;
    };
    for (const auto& e : entries) {
        // Events are counted from this entry's starting total, so events recorded before its pass
        // do not matter; entries without an event skip the count.
        size_t recorded = e.event ? recordedCount(*e.event) : 0;
        auto expectRecorded = [&](const char* how) {
            if (!e.event) return;
            EXPECT_EQ(recordedCount(*e.event), ++recorded) << e.name << ": " << how;
        };

        // Certified: straight to the page.
        logIn();
        certify();
        // Reappearing lets the page pick up the new login and certification state before the tap.
        reappear();
        e.tap();
        expectRecorded("certified");
        expectOpened(e, "certified");

        // Not certified: the real-name check, presented; cancelled, nothing
        // opens; passed, the page opens at once.
        uncertify();
        e.tap();
        runFor(1);
        expectRecorded("uncertified");
        auto cert = presentedTop<QVMRealNameAuthenticatingViewController>();
        ASSERT_TRUE(cert && cert->cancelCertBlock) << e.name;
        // Cancelling the check leaves the page on top with nothing presented.
        cert->cancelCertBlock();
        expectNothingOpened(e, "check cancelled");
        e.tap();
        runFor(1);
        expectRecorded("uncertified again");
        cert = presentedTop<QVMRealNameAuthenticatingViewController>();
        ASSERT_TRUE(cert && cert->certSuccessBlock) << e.name;
        certify();
        // The account is certified before the success block runs, and the page then opens without
        // a second check.
        cert->certSuccessBlock();
        expectOpened(e, "check passed");

        // Logged out: the event first, then the login; left without logging
        // in, nothing opens; logged in without certification, the check
        // follows and then the page.
        QVMUser::sharedUser()->quitLogin();
        reappear();
        e.tap();
        runFor(1);
        expectRecorded("logged out");
        ASSERT_TRUE(presentedTop<QVMLoginViewController>()) << e.name;
        // Dismissing the login without logging in must open nothing.
        tabs->dismissViewControllerAnimated(false);
        expectNothingOpened(e, "login left");
        e.tap();
        runFor(1);
        expectRecorded("logged out again");
        auto login = presentedTop<QVMLoginViewController>();
        ASSERT_TRUE(login && login->loginSuccessBlock) << e.name;
        logIn();
        // Logged in but uncertified, so the login's success leads to the check rather than the
        // page.
        uncertify();
        login->loginSuccessBlock();
        runFor(1);
        cert = presentedTop<QVMRealNameAuthenticatingViewController>();
        ASSERT_TRUE(cert && cert->certSuccessBlock) << e.name;
        certify();
        cert->certSuccessBlock();
        expectOpened(e, "login, then the check");
        QVMUser::sharedUser()->quitLogin();
        settle();
    }
}

TEST_F(MinePageTest, WithTheRoboSwitchOffTheRoboEntrySelectsTheRoboTab) {
    showMine();
    for (bool loggedIn : {false, true}) {
        if (loggedIn) logIn();
        reappear();
        // Switched off after reappearing: the entry then selects tab 2 whatever the login state,
        // pushes nothing and presents nothing.
        QVMRoboAdvisorHandler::shareInstance()->setShouldOpen(false);
        ASSERT_TRUE(UIDriver::tap(entry("智能投顾")));
        runFor(1);
        EXPECT_EQ(tabs->selectedIndex(), 2u) << loggedIn;
        EXPECT_FALSE(tabs->presentedViewController()) << loggedIn;
        EXPECT_EQ(stack->viewControllers().size(), 1u) << loggedIn;
        tabs->setSelectedIndex(3);
        runFor(1);
        // Read at the tap: on again, the account page.
        QVMRoboAdvisorHandler::shareInstance()->setShouldOpen(true);
        certify();
        ASSERT_TRUE(UIDriver::tap(entry("智能投顾")));
        runFor(1);
        // Switched on, a logged-in and certified user gets the account page, while a logged-out
        // one gets the login first.
        if (loggedIn) {
            ASSERT_TRUE(webOnTop());
            EXPECT_EQ(webOnTop()->url, service().apiBase() + "/m/fintech/account/fintech_account.do");
        } else {
            EXPECT_TRUE(presentedTop<QVMLoginViewController>());
        }
        backToPage();
    }
}

TEST_F(MinePageTest, TheFooterTakesOnlyAnAdvertWithARealLink) {
    auto board = svc::AdvertBoard::of(service());
    // An empty list for the position gives the first appearance no advert and no picture.
    board->setAdverts(kAdPosition, json::array());
    showMine();
    EXPECT_EQ(adRequests(), 1u);
    auto picture = mine->footerView()->adImageView();
    EXPECT_FALSE(picture->image());
    // A tap before any advert does nothing.
    ASSERT_TRUE(UIDriver::tap(picture));
    runFor(1);
    EXPECT_EQ(stack->viewControllers().size(), 1u);

    const std::string pictureURL = "/zoq/static/advert/mine.png";
    struct Case {
        const char* what;
        json list;
        std::optional<std::string> link;
    };
    const std::string later = service().apiBase() + "/m/demo/next.do";
    // The cases run in order. A "#" link, a missing link or a null one is not a real link, so with
    // no link taken yet the picture stays empty. Once a real link has been taken, a later "#" or
    // an empty list keeps that link and its picture.
    const std::vector<Case> cases = {
        {"a \"#\" link", json::array({{{"picurl", pictureURL}, {"piclink", "#"}}}), std::nullopt},
        {"no link", json::array({{{"picurl", pictureURL}}}), std::nullopt},
        {"a null link", json::array({{{"picurl", pictureURL}, {"piclink", nullptr}}}), std::nullopt},
        {"a later real link", json::array({{{"picurl", pictureURL}, {"piclink", "/m/demo/next.do"}}}), later},
        {"then \"#\" again", json::array({{{"picurl", pictureURL}, {"piclink", "#"}}}), later},
        {"then no advert", json::array(), later},
    };
    for (const auto& c : cases) {
        board->setAdverts(kAdPosition, c.list);
        reappear();
        EXPECT_EQ(mine->adPicLink(), c.link) << c.what;
        EXPECT_EQ(bool(picture->image()), bool(c.link)) << c.what;
    }

    // The advert's page opens without any gate, after its event.
    ASSERT_FALSE(QVMUser::sharedUser()->isLogin());
    ASSERT_TRUE(UIDriver::tap(picture));
    runFor(1);
    auto web = webOnTop();
    ASSERT_TRUE(web);
    EXPECT_EQ(web->url, later);
    EXPECT_EQ(recordedCount("zoq_click_wd_ad"), 1u);
    backToPage();

    // The advert and its link survive a logout.
    logIn();
    reappear();
    QVMUser::sharedUser()->quitLogin();
    reappear();
    EXPECT_EQ(mine->adPicLink(), later);
}

TEST_F(MinePageTest, APullReloadsTheSummaryOnlyForALoggedInUserAndTheAdvertAlways) {
    showMine();
    size_t assets = assetRequests(), ads = adRequests();
    // Logged out, a pull asks again only for the advert, the refresh indicator stops, and the
    // logged-out header stays.
    pull(mine->tableView());
    EXPECT_EQ(assetRequests(), assets);
    EXPECT_EQ(adRequests(), ads + 1);
    EXPECT_FALSE(mine->tableView()->refreshHeader()->isRefreshing());
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->unLoginView());

    logIn();
    reappear();
    assets = assetRequests();
    ads = adRequests();
    // -402 is forced on the next four answers. One pull then sends four summary requests and one
    // advert request, keeps the figures and shows no message.
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, -402, 4);
    pull(mine->tableView());
    // The figures stay when the refresh budget is spent without an answer.
    EXPECT_EQ(assetRequests(), assets + 4);
    EXPECT_EQ(adRequests(), ads + 1);
    EXPECT_FALSE(mine->tableView()->refreshHeader()->isRefreshing());
    EXPECT_EQ(figures(), (std::vector<std::string>{"56,789.12", "12.34", "1,234.56"}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(MinePageTest, TheCoachMarkShowsOnceAfterInstallationAndNeverAgain) {
    // Clearing the key gives the state of a fresh install.
    defaults()->setBool(false, QVMMineViewController::kShadeShowedKey);
    showMine();
    auto guide = mine->guideView();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->module(), QVMShadeGuideModuleMine);
    EXPECT_TRUE(UIDriver::isVisible(guide));
    // A tap removes the guide, drops the page's reference to it and sets the key.
    ASSERT_TRUE(UIDriver::tap(guide));
    runFor(1);
    EXPECT_FALSE(mine->guideView());
    EXPECT_FALSE(guide->superview());
    EXPECT_TRUE(defaults()->boolForKey(QVMMineViewController::kShadeShowedKey));

    // With the key set, later pages show no guide whether the user is logged in or out.
    for (bool logout : {false, true}) {
        logIn();
        if (logout) QVMUser::sharedUser()->quitLogin();
        showMine();
        EXPECT_FALSE(mine->guideView()) << logout;
        EXPECT_TRUE(UIDriver::findAll<QVMShadeGuideView>().empty()) << logout;
    }
}

TEST_F(MinePageTest, TheNextUserSeesNoFigureOfTheLast) {
    logIn();
    showMine();
    ASSERT_EQ(figures()[0], "56,789.12");
    // The strip open at the logout.
    auto arrow = mine->loginedView()->assetInfoView()->arrowButton();
    ASSERT_TRUE(UIDriver::tap(arrow));
    runUntilIdle();
    ASSERT_TRUE(arrow->isSelected());

    // The logout alone, with no reappearance, clears the model from the controller and the
    // protocol, closes the strip and hides the arrow.
    QVMUser::sharedUser()->quitLogin();
    EXPECT_FALSE(mine->assetModel());
    EXPECT_FALSE(mine->protocol()->assetModel);
    EXPECT_FALSE(arrow->isSelected());
    EXPECT_TRUE(arrow->isHidden());

    // "newbie" logs in and the summary fails: nothing of "harvest" shows.
    logInNewbie();
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, 1234, 1, "暂不可用");
    reappear();
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->loginedView());
    EXPECT_EQ(figures(), (std::vector<std::string>{"0.00", "0.00", "0.00"}));
    EXPECT_EQ(mine->loginedView()->assetInfoView()->confirmMoneyLabel()->text(), "0.00");
    EXPECT_EQ(mine->loginedView()->frame().height(), QVMMineLoginedView::closedHeight());
    // None of the earlier user's figures, wallet balance or pending amount appears anywhere on
    // screen.
    for (const char* text : {"56,789.12", "12.34", "1,234.56", "3,000.00", "5,000.00"})
        EXPECT_FALSE(UIDriver::findByText(text)) << text;
}

TEST_F(MinePageTest, ASessionTheServiceRefusesShowsTheLoggedOutPage) {
    // Learned by the page's own summary, or by any other request of the session.
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "the summary" : "another request");
        logIn();
        showMine();
        ASSERT_EQ(figures()[0], "56,789.12");
        if (own) {
            service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, -401, 1, "请先登录");
            mine->requestDataCompeletionBlock([] {});
        } else {
            service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, -401, 1, "请先登录");
            // Any request of the session refused with -401 logs the user out, and the page follows
            // even though it did not send that request; a null block is passed here.
            QVMMyHandler::getAccountInfoWithBlock(nullptr);
        }
        settle();
        EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
        EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->unLoginView());
        EXPECT_FALSE(UIDriver::findByText("56,789.12"));
        EXPECT_EQ(leftImage(), QVMMineViewController::kPlatformIcon);
        window->setRootViewController(nullptr);
    }
}

TEST_F(MinePageTest, AnOlderAnswerArrivingLastIsDropped) {
    logIn();
    showMine();
    // A successful envelope whose total tells the two answers apart.
    auto total = [](int amount) { return json{{"retcode", 0}, {"data", {{"total", amount}}}}; };
    int earlier = 0, later = 0;
    // Both requests get answered, as the count shows, yet only the later request's block runs and
    // its total, 2, shows as 2.00.
    auto count = answerInTurn(
        QVMAssetHandler::kTotalAssetPath, {total(1), total(2)},
        [&] { mine->requestDataCompeletionBlock([&earlier] { ++earlier; }); },
        [&] { mine->requestDataCompeletionBlock([&later] { ++later; }); });
    settle();
    ASSERT_EQ(count->load(), 2u);
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(figures()[0], "2.00");
}

} // namespace
