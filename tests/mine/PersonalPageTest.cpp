#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/password/QVMAccountSafeViewController.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMContactUSViewController.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "mine/personal/QVMLoginNoCheckedCell.h"
#include "mine/personal/QVMPersonalFooterView.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "mine/personal/QVMServiceContact.h"
#include "mine/settings/QVMSettingViewController.h"
#include "core/network/QVMConfig.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "service/Envelope.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/mine/PersonalPageFixture.h"

namespace {

using harness::UIDriver;
using Page = QVMPersonalViewController;

// The personal page's rows, head, footer and actions on the window's stack.
class PersonalRowsTest : public PersonalPageTest {
protected:
    // The footer's tel button shows the kHotlineKey text, which the footer test checks.
    void SetUp() override {
        PersonalPageTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kHotlineKey, "400-860-1718");
        fnd::Settings::shared()->setString(QVMServiceContact::kHotlineDialSetting, "4008601718");
    }
    // The page straight on the window's stack, both answers in.
    std::shared_ptr<Page> showPersonal() {
        // settle and runUntilIdle wait until the page's requests have been answered and the table
        // has been filled, so callers read final rows.
        auto page = push(std::make_shared<Page>());
        settle();
        runUntilIdle();
        return page;
    }
    void reappear(const std::shared_ptr<Page>& page) {
        page->viewWillAppear(false);
        settle();
        runUntilIdle();
    }
    void setActivity(bool on) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = "/__admin/activity";
        r.params = {{"on", on ? "1" : "0"}};
        service().handle(r);
    }
    // The overview the stand-in gives from now on: its "data".
    void overview(const nlohmann::json& data) { answer(QVMMyHandler::kOverviewPath, {{"retcode", 0}, {"data", data}}); }

    static std::shared_ptr<QVMLoginNormalCell> menuCell(const std::shared_ptr<Page>& page, int section, int row) {
        // The result is null when the cell is not a QVMLoginNormalCell, which includes the head
        // cell in section 0.
        return std::dynamic_pointer_cast<QVMLoginNormalCell>(page->tableView->cellForRowAtIndexPath({section, row}));
    }
    // Left and right text of every menu row, section by section (the head row left out).
    static std::vector<std::vector<std::pair<std::string, std::string>>> menu(const std::shared_ptr<Page>& page) {
        // Sections start at 1 to skip the head row. A "?" marks a row with no usable cell, so a
        // mismatch shows up in the failure output.
        std::vector<std::vector<std::pair<std::string, std::string>>> out;
        for (int s = 1; s < page->tableView->numberOfSections(); ++s) {
            out.emplace_back();
            for (int r = 0; r < page->tableView->numberOfRowsInSection(s); ++r) {
                auto cell = menuCell(page, s, r);
                out.back().emplace_back(cell ? cell->leftLabel()->text() : "?", cell ? cell->rightLabel()->text() : "?");
            }
        }
        return out;
    }
    // A tap on the row showing the title, and the push it starts.
    void tapRow(const std::string& title) {
        ASSERT_TRUE(UIDriver::tapText(title)) << title;
        runFor(1);
        settle();
    }
    // The path of the H5 page on top (empty when the top is no H5 page).
    std::string topH5Path() {
        auto web = std::dynamic_pointer_cast<QVMBaseWebViewController>(top());
        if (!web) return "";
        const std::string base = service().apiBase();
        // rfind(base, 0) == 0 tests for a prefix. A url made of apiBase followed by
        // /m/act/invite.html yields /m/act/invite.html, and any other url is returned whole.
        return web->url.rfind(base, 0) == 0 ? web->url.substr(base.size()) : web->url;
    }
    // The page scrolled to its end, where the footer is.
    void scrollToFooter(const std::shared_ptr<Page>& page) {
        // The end offset brings the footer's buttons into view, because tapText and tap act on
        // what is visible.
        page->tableView->setContentOffset(page->tableView->maxContentOffset());
        runUntilIdle();
    }
    void backTo(const ui::ViewControllerPtr& screen) {
        stack->popToViewController(screen, false);
        runFor(1);
        // What the screen asks for as it shows again is answered before the
        // test forces the next answer.
        settle();
    }
    // The login screen presented over the stack, finished by a login of the demo user.
    void finishLogin() {
        // The login screen comes wrapped in a navigation controller presented over the stack, so
        // the helper looks at that controller's top.
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
        ASSERT_TRUE(nav);
        auto login = std::dynamic_pointer_cast<QVMLoginViewController>(nav->topViewController());
        ASSERT_TRUE(login && login->loginSuccessBlock);
        logIn();
        // The account info is refreshed and settled before the success block runs, so whatever the
        // block resumes reads the logged-in user's data.
        QVMMyHandler::refreshAccountInfoWithBlock(nullptr);
        settle();
        login->loginSuccessBlock();
        runFor(2);
        settle();
    }
};

using Rows = std::vector<std::pair<std::string, std::string>>;
using Menu = std::vector<Rows>;

// The last menu section has no right-hand text and is the same whether or not the activity is
// running.
const Rows kPlatformRows = {
    {"帮助中心", ""}, {"联系我们", ""}, {"关于我们", ""}, {"安全保障", ""}};

TEST_F(PersonalRowsTest, RowsWithAndWithoutTheActivity) {
    logIn();
    auto page = showPersonal();
    EXPECT_EQ(page->title(), "个人信息");
    const Rows account = {
        {"账户安全", ""}, {"优惠券", "2张"}, {"银行卡", "2张"}, {"风险承受能力", "稳健型"}};
    // With the activity on there are three menu sections: the invitation row, with its right text
    // in its own colour, then the account rows, then the platform rows.
    ASSERT_EQ(menu(page), (Menu{{{"邀请好友", "邀请注册得加息券"}}, account, kPlatformRows}));
    EXPECT_EQ(menuCell(page, 1, 0)->rightLabel()->textColor(), ext::colorWithHEX(0xFC6368));
    // The test fixes these exact sizes: 53 for a menu row and 10.01 for the header of section 2.
    EXPECT_EQ(page->tableView->rectForRowAtIndexPath({1, 0}).height(), 53);
    EXPECT_NEAR(page->tableView->rectForHeaderInSection(2).height(), 10.01, 1e-9);

    // "优惠券" opens the coupons page in both layouts.
    tapRow("优惠券");
    EXPECT_EQ(topH5Path(), Page::kCouponsPath);
    backTo(page);
    setActivity(false);
    reappear(page);
    ASSERT_EQ(menu(page), (Menu{account, kPlatformRows}));
    tapRow("优惠券");
    EXPECT_EQ(topH5Path(), Page::kCouponsPath);
    // There are two taps, one in each layout, so the coupons key has been counted twice.
    EXPECT_EQ(recordedCount(Page::kCouponsEvent), 2u);
    backTo(page);

    // Running again: the invitation leads to the activity's page.
    setActivity(true);
    reappear(page);
    tapRow("邀请好友");
    EXPECT_EQ(topH5Path(), "/m/act/invite.html");
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
    backTo(page);

    // An empty "url", or one that is no text, still shows the row; a tap records and opens nothing.
    size_t invites = recordedCount(Page::kInviteEvent);
    // An empty string and a JSON null are each tried as "url"; the row still takes its name and
    // desc from the answer.
    for (const nlohmann::json& url : {nlohmann::json(""), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(url.dump());
        answer(QVMMyHandler::kAppActPath,
               {{"retcode", 0}, {"data", {{"url", url}, {"name", "拉新有礼"}, {"desc", "送券"}}}});
        reappear(page);
        EXPECT_EQ(menu(page).front(), (Rows{{"拉新有礼", "送券"}}));
        tapRow("拉新有礼");
        // The page stays on top because nothing is pushed, yet the invite key is still recorded on
        // every tap.
        EXPECT_EQ(top(), page);
        EXPECT_EQ(recordedCount(Page::kInviteEvent), ++invites);
    }

    // A failed activity answer, or one without "url" or "name", removes the row.
    for (const nlohmann::json& reply : {nlohmann::json{{"retcode", 0}, {"data", {{"url", "https://a.example/"}}}},
                                        nlohmann::json{{"retcode", 0}, {"data", nullptr}},
                                        nlohmann::json{{"retcode", 7}, {"msg", "无活动"}}}) {
        answer(QVMMyHandler::kAppActPath, reply);
        reappear(page);
        EXPECT_EQ(menu(page).size(), 2u) << reply.dump();
    }
}

TEST_F(PersonalRowsTest, TheHeadRowChoosesItsCellAndMask) {
    // Nobody logged in: the login prompt, the placeholder and no counts.
    auto page = showPersonal();
    auto head = std::dynamic_pointer_cast<QVMLoginHeadCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headNameLabel()->text(), "登录/注册");
    EXPECT_EQ(head->headImageView()->image(), gfx::Image::named("head"));
    EXPECT_EQ(menuRow(page, "优惠券")->rightLabel()->text(), "");
    // A logged-out page never asks for the overview.
    EXPECT_TRUE(requests(QVMMyHandler::kOverviewPath).empty());
    backTo(root);

    const std::string picture = service().apiBase() + "/proxy/upfile/hp/none.png#1";
    struct Case {
        const char* what;
        nlohmann::json data;
        const fnd::ClassInfo* cell;
        std::string name;
        bool loadsPicture;
    };
    // Masking worked from the expectations: "李小明" shows as "李*明" and "王五" as "王*". A certified
    // cell shows the default image even when headPic is given and loads nothing. An uncertified
    // "13912345678" shows as "139****5678" and an empty phone shows "harvest". A missing idchecked
    // field is treated like 0.
    const std::vector<Case> cases = {
        {"certified", {{"idchecked", 1}, {"realname", "李小明"}, {"mobileno", "13800138000"}},
         &QVMLoginHeadCell::classInfo(), "李*明", false},
        {"certified, picture with #", {{"idchecked", 1}, {"realname", "王五"}, {"headPic", picture}},
         &QVMLoginHeadCell::classInfo(), "王*", false},
        {"not certified", {{"idchecked", 0}, {"mobileno", "13912345678"}, {"headPic", picture}},
         &QVMLoginNoCheckedCell::classInfo(), "139****5678", true},
        {"not certified, no phone", {{"idchecked", 0}, {"mobileno", ""}}, &QVMLoginNoCheckedCell::classInfo(),
         "harvest", false},
        {"no certification field", {{"mobileno", "13912345678"}}, &QVMLoginNoCheckedCell::classInfo(), "139****5678",
         false},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        overview(c.data);
        // The last case's picture has reached the stand-in before counting.
        ASSERT_TRUE(waitFor([] { return net::ImageLoader::shared()->undeliveredCount() == 0; }));
        const size_t loads = requests("/proxy/upfile/hp/none.png").size();
        page = showPersonal();
        auto cell = page->tableView->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        // Comparing the objectClass addresses checks the exact cell class, which the dynamic casts
        // below would not.
        EXPECT_EQ(&std::dynamic_pointer_cast<KKTableViewBaseCell>(cell)->objectClass(), c.cell);
        if (auto h = std::dynamic_pointer_cast<QVMLoginHeadCell>(cell)) {
            EXPECT_EQ(h->headNameLabel()->text(), c.name);
            EXPECT_EQ(h->headImageView()->image(), gfx::Image::named("head"));
        } else if (auto n = std::dynamic_pointer_cast<QVMLoginNoCheckedCell>(cell)) {
            EXPECT_EQ(n->nameLabel()->text(), c.name);
            EXPECT_TRUE(UIDriver::isVisible(n->noCheckedLabel()));
            EXPECT_EQ(n->noCheckedLabel()->layer()->cornerRadius(), 5);
            EXPECT_EQ(n->head()->image(), gfx::Image::named("head"));
        }
        // Each fill of the row tries again.
        EXPECT_EQ(requests("/proxy/upfile/hp/none.png").size() > loads, c.loadsPicture);
        backTo(root);
    }
}

TEST_F(PersonalRowsTest, EveryRowAsALoggedInUserTapsIt) {
    logIn();
    auto page = showPersonal();
    struct Case {
        std::string title;
        std::function<bool()> landed;
        const char* event;
    };
    // Each case's check is a closure, so it is evaluated only after the tap has landed; screenIs
    // compares the top screen's exact class.
    auto screenIs = [this](const fnd::ClassInfo& info) {
        return [this, &info] { return top() && &top()->objectClass() == &info; };
    };
    auto h5 = [this](const char* path) { return [this, path] { return topH5Path() == path; }; };
    const std::vector<Case> cases = {
        {"账户安全", screenIs(QVMAccountSafeViewController::classInfo()), Page::kAccountSafeEvent},
        {"优惠券", h5(Page::kCouponsPath), Page::kCouponsEvent},
        {"银行卡", screenIs(QVMMyBankCardListViewController::classInfo()), Page::kBankCardEvent},
        {"风险承受能力", h5(Page::kRiskTestPath), Page::kRiskEvent},
        {"帮助中心", h5(Page::kHelpCenterPath), Page::kHelpCenterEvent},
        {"联系我们", screenIs(QVMContactUSViewController::classInfo()), Page::kContactUsEvent},
        {"关于我们", h5(Page::kAboutUsPath), Page::kAboutUsEvent},
        {"安全保障", h5(Page::kSafetyPath), Page::kSafetyEvent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        tapRow(c.title);
        EXPECT_TRUE(c.landed());
        // Every destination hides the bottom bar and records its own key exactly once.
        EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
        EXPECT_EQ(recordedCount(c.event), 1u);
        backTo(page);
    }

    // The head row carries the overview to the account details (whose own
    // overview fails here, so they keep it).
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, 1005, 1);
    ASSERT_TRUE(UIDriver::tap(page->tableView->cellForRowAtIndexPath({0, 0})));
    runFor(1);
    settle();
    auto details = std::dynamic_pointer_cast<QVMAccountInfoViewController>(top());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->checked);
    EXPECT_EQ(details->idNumber, std::optional<std::string>("110101199003077777"));
    EXPECT_EQ(details->userInfoModel, page->userInfoModel);
    backTo(page);

    // The settings at the right of the bar, gone while the page is not on top.
    ASSERT_TRUE(UIDriver::tapBarItem(false));
    runFor(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMSettingViewController>(top()));
    EXPECT_FALSE(page->navigationItem()->rightBarButtonItem());
    backTo(page);
    EXPECT_EQ(page->navigationItem()->rightBarButtonItem()->image(), gfx::Image::named("Mine_Setting_Icon"));
}

TEST_F(PersonalRowsTest, RowsThatNeedAUserLogInFirstThenGoOn) {
    auto page = showPersonal();
    // The bank-card row: no key for a tap that had to log in first.
    tapRow("银行卡");
    EXPECT_FALSE(recorded(Page::kBankCardEvent));
    finishLogin();
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMMyBankCardListViewController>(top()));
    EXPECT_FALSE(recorded(Page::kBankCardEvent));
    backTo(root);
    // Logging out between the cases makes each freshly shown page start logged out.
    QVMUser::sharedUser()->quitLogin();

    page = showPersonal();
    tapRow("优惠券");
    finishLogin();
    EXPECT_EQ(topH5Path(), Page::kCouponsPath);
    // Unlike the bank-card row, the coupons row records its key once when it opens after the
    // login.
    EXPECT_EQ(recordedCount(Page::kCouponsEvent), 1u);
    backTo(root);
    QVMUser::sharedUser()->quitLogin();

    // The head row: the key, the login, and after it only the dismissal.
    page = showPersonal();
    ASSERT_TRUE(UIDriver::tap(page->tableView->cellForRowAtIndexPath({0, 0})));
    runFor(1);
    // The head row records the login key at the tap. After the login it only dismisses the login
    // screen, leaving the page on top.
    EXPECT_TRUE(recorded(Page::kLoginEvent));
    finishLogin();
    EXPECT_EQ(top(), page);
    // Rows that need no user open at once.
    QVMUser::sharedUser()->quitLogin();
    // The help centre needs no user, so it opens at once after a logout.
    tapRow("帮助中心");
    EXPECT_EQ(topH5Path(), Page::kHelpCenterPath);
}

TEST_F(PersonalRowsTest, TheRiskTestAsksForWhatIsMissing) {
    logInNewbie();
    auto page = showPersonal();
    tapRow("风险承受能力");
    auto alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    // The missing-ID alert has an empty title and two buttons: "取消" dismisses it and "确定" presents
    // the real-name form.
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), Page::kNoIdCheckMessage);
    std::vector<std::string> buttons;
    for (auto& a : alert->displayedActions()) buttons.push_back(a->title());
    EXPECT_EQ(buttons, (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(UIDriver::tapAlertAction("取消"));
    runFor(1);
    EXPECT_FALSE(stack->presentedViewController());

    // "确定": the real-name form, presented; a cancel dismisses it, a success
    // asks for the card next without looking again.
    for (bool success : {false, true}) {
        tapRow("风险承受能力");
        ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
        runFor(1);
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
        ASSERT_TRUE(nav);
        auto form = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(nav->topViewController());
        ASSERT_TRUE(form);
        (success ? form->certSuccessBlock : form->cancelCertBlock)();
        runFor(1);
    }
    alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Page::kNoAccountOpenMessage);
    // "确定" runs the bank-card flow, which reads the shared account info:
    // still no ID number there, so the real-name form comes first.
    ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
    runFor(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top()));
    // No risk key is recorded on any of these paths, because the test page never opened.
    EXPECT_FALSE(recorded(Page::kRiskEvent));
    backTo(root);

    // Certified without a card: straight to the card alert, whose "确定"
    // goes to the cards (the shared account info knows the ID number).
    QVMUser::sharedUser()->quitLogin();
    logIn();
    // This overview gives a certified user whose account is not opened, so the risk row skips the
    // ID alert and goes straight to the card alert.
    overview({{"idchecked", 1}, {"idnumber", "110101199003077777"}, {"accountopened", 0}, {"transpwsetting", 1}});
    page = showPersonal();
    tapRow("风险承受能力");
    alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Page::kNoAccountOpenMessage);
    ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
    runFor(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMMyBankCardListViewController>(top()));
    EXPECT_FALSE(recorded(Page::kRiskEvent));
}

TEST_F(PersonalRowsTest, LogoutAsksThenLogsOutAndLeaves) {
    logIn();
    auto page = showPersonal();
    scrollToFooter(page);
    ASSERT_TRUE(UIDriver::tapText("安全退出"));
    runFor(1);
    // The logout key is recorded at the tap, before the user has chosen anything in the alert.
    EXPECT_TRUE(recorded(Page::kLogoutEvent));
    auto alert = UIDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "确定退出？");
    EXPECT_EQ(alert->message(), "");
    ASSERT_TRUE(UIDriver::tapAlertAction("取消"));
    runFor(1);
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(top(), page);

    ASSERT_TRUE(UIDriver::tapText("安全退出"));
    runFor(1);
    ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
    runFor(1);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    // Confirming logs out and pops the stack back to its root.
    EXPECT_EQ(top(), root);
}

TEST_F(PersonalRowsTest, TheFooterAndTheHotline) {
    logIn();
    auto page = showPersonal();
    scrollToFooter(page);
    auto footer = page->footerView();
    EXPECT_EQ(page->tableView->tableFooterView(), footer);
    EXPECT_EQ(footer->frame().height(), QVMPersonalFooterView::kHeight);
    // The frames stack up: the exit button sits at y 30 with height 53, so the description view
    // starts at 30 + 53 = 83.
    EXPECT_EQ(footer->exitButton()->frame(), ui::Rect(0, 30, footer->frame().width(), 53));
    EXPECT_EQ(footer->desBgView()->frame(), ui::Rect(0, 83, footer->frame().width(), 80));
    EXPECT_EQ(footer->telButton()->currentTitle(), "400-860-1718");
    // This counts the dial web views added to the page's view. Two taps give 2, so each tap adds a
    // new one instead of reusing the last.
    auto dials = [&] {
        size_t n = 0;
        for (auto& v : page->view()->subviews()) n += std::dynamic_pointer_cast<QVMDialWebView>(v) ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(UIDriver::tap(footer->telButton()));
    ASSERT_TRUE(UIDriver::tap(footer->telButton()));
    EXPECT_EQ(dials(), 2u);
}

TEST_F(PersonalRowsTest, AnOverviewWithoutUsableDataKeepsTheLastOne) {
    logIn();
    auto page = showPersonal();
    auto kept = page->userInfoModel;
    ASSERT_TRUE(kept);
    // Data that is an empty object or a string keeps the last model, the coupon count and the
    // shared certification, and so does the forced failure after the loop.
    for (const nlohmann::json& reply : {nlohmann::json{{"retcode", 0}, {"data", nlohmann::json::object()}},
                                        nlohmann::json{{"retcode", 0}, {"data", "none"}}}) {
        answer(QVMMyHandler::kOverviewPath, reply);
        reappear(page);
        EXPECT_EQ(page->userInfoModel, kept) << reply.dump();
        EXPECT_EQ(menuRow(page, "优惠券")->rightLabel()->text(), "2张");
        EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
    }
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, -402, 10);
    reappear(page);
    EXPECT_EQ(page->userInfoModel, kept);
}

TEST_F(PersonalRowsTest, ASessionTheServiceRefusesShowsTheLoggedOutRows) {
    // Learned by the page's own overview, or by a request of another screen.
    for (bool own : {true, false}) {
        SCOPED_TRACE(own ? "the page's overview" : "another request");
        logIn();
        auto page = showPersonal();
        ASSERT_TRUE(menuRow(page, "银行卡"));
        ASSERT_EQ(menuRow(page, "银行卡")->rightLabel()->text(), "2张");
        // The forced code with the message "请先登录" makes the service refuse the session. The test
        // checks that this logs the user out and clears the page's model and counts, whether the
        // page's own overview or another handler's request receives it.
        service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, -401, 1, "请先登录");
        if (own) {
            reappear(page);
        } else {
            QVMMyHandler::getAccountInfoWithBlock(nullptr);
            settle();
            runUntilIdle();
        }
        EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
        EXPECT_FALSE(page->userInfoModel);
        for (const char* title : {"银行卡", "优惠券"}) {
            auto row = menuRow(page, title);
            ASSERT_TRUE(row) << title;
            EXPECT_EQ(row->rightLabel()->text(), "") << title;
        }
        // The login title appears again, which shows that the head row has switched to its
        // logged-out form.
        EXPECT_TRUE(UIDriver::findByText(Page::kLoginTitle));
    }
}

} // namespace
