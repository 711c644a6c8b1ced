/*
 * Checks the mine page's header views and how the page controller switches between them. The
 * logged-in header shows four money figures and an arrow that opens a pending-amount strip;
 * opening it grows the header from 193/667 to 233/667 of the screen height. The logged-out header
 * and the bar view are checked on their own. The controller tests run against the fixture's
 * service, which answers the summary path with a canned summary unless a test forces an envelope
 * code. They check which header the table shows, how many summary requests were sent, and how
 * failed, late or overtaken answers are handled.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/login/QVMLoginViewController.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/page/QVMMineAssetInfoView.h"
#include "mine/page/QVMMineLoginedView.h"
#include "mine/page/QVMMineNavigationView.h"
#include "mine/page/QVMMineUnLoginView.h"
#include "mine/page/QVMMineViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;

class MineHeaderTest : public MineScreenTest {
protected:
    // Marks the coach mark as already shown, so it does not cover the page in these tests.
    void SetUp() override {
        MineScreenTest::SetUp();
        fnd::UserDefaults::standardUserDefaults()->setBool(true, QVMMineViewController::kShadeShowedKey);
    }

    // Read live on each call, so after a test calls setSize the helpers scale with the new screen.
    static double H() { return gfx::Screen::main()->size().height; }
    static double W() { return gfx::Screen::main()->size().width; }
    static std::shared_ptr<QVMMineLoginedView> logined() {
        // 193/667 of the screen height is the closed header height: 193 on a 667-point screen.
        auto header = QVMMineLoginedView::create(ui::Rect(0, 0, W(), H() * 193 / 667));
        header->layoutIfNeeded();
        return header;
    }
    static std::shared_ptr<QVMMineAssetInfoView> info(const std::shared_ptr<QVMMineLoginedView>& header) {
        return header->assetInfoView();
    }
    // The three headline figures come first and the pending strip's figure last, which is the
    // order of the four-value setter.
    static std::vector<std::string> figures(const std::shared_ptr<QVMMineLoginedView>& header) {
        auto i = header->assetInfoView();
        return {i->totalAssetLabel()->text(), i->yetProfitLabel()->text(), i->totalProfitLabel()->text(),
                i->confirmMoneyLabel()->text()};
    }
    static std::shared_ptr<ui::Button> arrow(const std::shared_ptr<QVMMineLoginedView>& header) {
        return header->assetInfoView()->arrowButton();
    }

    // The mine tab's root on the window's stack.
    std::shared_ptr<QVMMineViewController> showMine() {
        // Settling and then running until idle lets the first appearance's summary request and its
        // effects finish before any check.
        auto mine = showRoot(std::make_shared<QVMMineViewController>());
        settle();
        runUntilIdle();
        return mine;
    }
};

TEST_F(MineHeaderTest, FiguresAreMoneyTextsAndThePendingAmountDecidesTheArrow) {
    auto header = logined();
    EXPECT_EQ(figures(header), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(arrow(header)->isHidden());
    EXPECT_EQ(info(header)->subDescribLabel1()->text(), "总金额（元）");
    EXPECT_EQ(info(header)->subDescribLabel2()->text(), "昨日收益（元）");
    EXPECT_EQ(info(header)->subDescribLabel3()->text(), "总收益（元）");
    EXPECT_EQ(info(header)->confirmLabel()->text(), "转入待确认（元）");

    // A total profit of none shows 0.00, and 1234567.891 rounds to 1,234,567.89. A pending amount
    // that large shows the arrow.
    header->setSubviewsPropertiesWithTotal(1234567.89, -5, std::nullopt, 1234567.891);
    EXPECT_EQ(figures(header), (std::vector<std::string>{"1,234,567.89", "-5.00", "0.00", "1,234,567.89"}));
    EXPECT_FALSE(arrow(header)->isHidden());

    struct Case {
        std::optional<double> transit;
        bool arrowShown;
        std::string strip;
    };
    // Below the threshold the arrow goes and the strip keeps its last figure.
    const std::vector<Case> cases = {
        {0.00009, false, "1,234,567.89"}, {0.0001, true, "0.00"},  {std::nullopt, false, "0.00"},
        {5000, true, "5,000.00"},         {NAN, false, "5,000.00"}, {-3, false, "5,000.00"},
    };
    for (const auto& c : cases) {
        header->setSubviewsPropertiesWithTotal(1, 2, 3, c.transit);
        const std::string what = c.transit ? std::to_string(*c.transit) : "none";
        EXPECT_EQ(!arrow(header)->isHidden(), c.arrowShown) << what;
        EXPECT_EQ(info(header)->confirmMoneyLabel()->text(), c.strip) << what;
        // The total is updated in every case, so only the strip and the arrow depend on the
        // threshold.
        EXPECT_EQ(figures(header)[0], "1.00") << what;
    }
}

// setSize changes the main screen for the rest of the test, and each size builds a fresh header.
TEST_F(MineHeaderTest, TheStripGrowsTheHeaderByFortySixHundredSixtySevenths) {
    for (ui::Size screen : {ui::Size{375, 667}, ui::Size{320, 568}}) {
        gfx::Screen::main()->setSize(screen);
        auto header = logined();
        // getFrame and the gradient layer both span the full screen, while frame, checked below,
        // follows the header's own height.
        EXPECT_EQ(header->getFrame(), ui::Rect(0, 0, W(), H()));
        EXPECT_EQ(header->gradientLayer()->frame(), ui::Rect(0, 0, W(), H()));
        EXPECT_EQ(header->gradientLayer()->colors(),
                  (std::vector<ui::Color>{ext::colorWithHEX(0xEF634A), ext::colorWithHEX(0xDE2E43)}));
        const auto& strip = info(header)->waitConfirmView();
        const auto& band = info(header)->bottomView();
        EXPECT_TRUE(strip->isHidden());
        // The band's foot is the closed header's bottom at 193/667 H, and the band is 110/667 H
        // tall, so it starts at 83/667 H.
        EXPECT_DOUBLE_EQ(band->frame().maxY(), H() * 193 / 667);
        EXPECT_DOUBLE_EQ(band->frame().height(), H() * 110 / 667);
        EXPECT_EQ(band->frame().width(), W());

        int calls = 0;
        // false shows the strip and true hides it; the block runs once for each call.
        header->setAssetInfoView(false, [&calls] { ++calls; });
        header->layoutIfNeeded();
        EXPECT_EQ(calls, 1);
        // The header grows by 40/667 of the height: on 667, from 193 to 233; on 568, from about
        // 164.35 to 198.42.
        EXPECT_EQ(header->frame(), ui::Rect(0, 0, W(), H() * 233 / 667)) << screen.height;
        EXPECT_FALSE(strip->isHidden());
        // The band stays at the foot; the strip sits on it, overlapping by 7 points.
        EXPECT_DOUBLE_EQ(band->frame().maxY(), H() * 233 / 667);
        // On a 667-point screen the band starts at 123, so the strip ends at 130 and starts at 90.
        EXPECT_DOUBLE_EQ(strip->frame().maxY(), band->frame().y() + 7);
        EXPECT_DOUBLE_EQ(strip->frame().height(), H() * 40 / 667);

        header->setAssetInfoView(true, [&calls] { ++calls; });
        header->layoutIfNeeded();
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(header->frame().height(), H() * 193 / 667) << screen.height;
        EXPECT_TRUE(strip->isHidden());
        // Closed, the strip is moved back to the band's top rather than being left where it was.
        EXPECT_EQ(strip->frame().y(), band->frame().y());
    }
}

TEST_F(MineHeaderTest, FontsFollowTheScreenHeight) {
    struct Case {
        ui::Size screen;
        double total, figure, caption, prompt, divider;
    };
    // Three size classes by screen height. Captions are 10, 12 and 14; the total is always the
    // caption plus 24, the figures the caption plus 12, and the prompt the caption plus 1. The
    // divider is 47 points on the two wider screens and scales by width on the 320 one, to about
    // 40.1.
    const std::vector<Case> cases = {
        {{320, 568}, 34, 22, 10, 11, 320.0 * 47 / 375},
        {{375, 667}, 36, 24, 12, 13, 47},
        {{414, 736}, 38, 26, 14, 15, 47},
    };
    for (const auto& c : cases) {
        gfx::Screen::main()->setSize(c.screen);
        auto header = logined();
        auto i = info(header);
        EXPECT_EQ(i->totalAssetLabel()->font().pointSize(), c.total) << c.screen.height;
        EXPECT_EQ(i->yetProfitLabel()->font().pointSize(), c.figure) << c.screen.height;
        EXPECT_EQ(i->confirmMoneyLabel()->font().pointSize(), c.figure) << c.screen.height;
        for (const auto& caption : {i->subDescribLabel1(), i->subDescribLabel2(), i->subDescribLabel3(), i->confirmLabel()})
            EXPECT_EQ(caption->font().pointSize(), c.caption) << c.screen.height;
        EXPECT_DOUBLE_EQ(i->vLineView()->frame().height(), c.divider) << c.screen.height;
        // The logged-out prompt is built at 168/667 of the height, and its font follows the same
        // three classes.
        auto prompt = QVMMineUnLoginView::create(ui::Rect(0, 0, c.screen.width, c.screen.height * 168 / 667));
        EXPECT_EQ(prompt->remindLabel()->font().pointSize(), c.prompt) << c.screen.height;
    }
}

TEST_F(MineHeaderTest, TheLoggedOutHeaderRunsItsBlockOnATap) {
    auto header = QVMMineUnLoginView::create(ui::Rect(0, 0, 375, 168));
    window->addSubview(header);
    header->layoutIfNeeded();
    // A 95-point tappable square centred in 375 by 168 has its origin at (140, 36.5). The 70-point
    // avatar is centred across it at x 12.5, and the prompt ends at its bottom.
    EXPECT_EQ(header->gestureView()->frame(), ui::Rect((375 - 95) / 2.0, (168 - 95) / 2.0, 95, 95));
    EXPECT_EQ(header->avatarImageView()->frame(), ui::Rect(12.5, 0, 70, 70));
    EXPECT_EQ(header->avatarImageView()->image()->name(), "Mine_Avatar_Icon");
    EXPECT_EQ(header->remindLabel()->frame().maxY(), 95);
    EXPECT_TRUE(UIDriver::tapText("登录/注册"));  // no block: nothing
    int taps = 0;
    header->tapHeaderImageBlock = [&taps] { ++taps; };
    // The avatar and the prompt text both run the same block, so two taps are counted.
    EXPECT_TRUE(UIDriver::tap(header->avatarImageView()));
    EXPECT_TRUE(UIDriver::tapText("登录/注册"));
    EXPECT_EQ(taps, 2);
}

TEST_F(MineHeaderTest, TheBarViewSwitchesItsLeftPicture) {
    auto bar = QVMMineNavigationView::create(ui::Rect(0, 0, 375, 64));
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->titleLabel()->text(), "我的账户");
    // The title spans x 100 to 275. The 44-point side buttons sit at x 10 and at 375 - 10 - 44 =
    // 321, all 20 points from the top.
    EXPECT_EQ(bar->titleLabel()->frame(), ui::Rect(100, 20, 175, 44));
    EXPECT_EQ(bar->leftButton()->frame(), ui::Rect(10, 20, 44, 44));
    EXPECT_EQ(bar->rightButton()->frame(), ui::Rect(321, 20, 44, 44));
    EXPECT_TRUE(bar->rightButton()->isHidden());
    EXPECT_EQ(bar->rightButton()->imageForState(ui::ControlStateNormal)->name(), "message");
    // 0 gives the plain picture, while 1 and also -2 give the selected one. The final 0 shows that
    // the bar switches back.
    for (auto [type, image] : std::vector<std::pair<int64_t, std::string>>{{0, "dh_my"}, {1, "dh_my_select"}, {-2, "dh_my_select"}, {0, "dh_my"}}) {
        bar->setButtonType(type);
        EXPECT_EQ(bar->leftButton()->imageForState(ui::ControlStateNormal)->name(), image) << type;
    }
}

// Every figure is filled, the arrow selected and the strip opened, so reset has all of these to
// undo.
TEST_F(MineHeaderTest, AResetHeaderShowsNoFiguresOfTheLastUser) {
    auto header = logined();
    header->setSubviewsPropertiesWithTotal(56789.12, 12.34, 1234.56, 5000);
    arrow(header)->setSelected(true);
    // An empty block is accepted here.
    header->setAssetInfoView(false, {});
    header->reset();
    header->layoutIfNeeded();
    EXPECT_EQ(figures(header), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(arrow(header)->isHidden());
    EXPECT_FALSE(arrow(header)->isSelected());
    EXPECT_TRUE(info(header)->waitConfirmView()->isHidden());
    EXPECT_EQ(header->frame().height(), H() * 193 / 667);
    EXPECT_EQ(info(header)->waitConfirmView()->frame().y(), info(header)->bottomView()->frame().y());
}

TEST_F(MineHeaderTest, TheMineTabShowsTheLoggedOutHeaderAndItsLoginCloses) {
    auto mine = showMine();
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->unLoginView());
    EXPECT_EQ(mine->unLoginView()->frame().height(), H() * 168 / 667);
    // Logged out, the bar's type is 1; logged in it is 0, as the next test checks.
    EXPECT_EQ(mine->navigationView()->buttonType(), 1);
    EXPECT_TRUE(UIDriver::tapText("登录/注册"));
    runFor(1);
    // The login is presented over the stack inside its own navigation controller.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(nav);
    auto login = std::dynamic_pointer_cast<QVMLoginViewController>(nav->topViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(login->loginSuccessBlock);
    // No summary asked for while logged out.
    settle();
    // Checked after settling, so a summary request sent late would still be caught.
    EXPECT_TRUE(requests(QVMAssetHandler::kTotalAssetPath).empty());
    logIn();
    // logIn sets up the session first, so the page sees a logged-in user when the success block
    // runs.
    login->loginSuccessBlock();
    runFor(1);
    EXPECT_FALSE(stack->presentedViewController());
    // Nothing else opened; the page shows again, logged in.
    EXPECT_EQ(top(), mine);
    settle();
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->loginedView());
}

TEST_F(MineHeaderTest, TheLoggedInHeaderIsFilledOnEveryAppearanceAndClosedOnLeaving) {
    logIn();
    auto mine = showMine();
    auto header = mine->loginedView();
    EXPECT_EQ(mine->tableView()->tableHeaderView(), header);
    EXPECT_EQ(mine->navigationView()->buttonType(), 0);
    // A single appearance sends exactly one summary request, and the canned answer gives these
    // figures with a pending amount that shows the arrow.
    EXPECT_EQ(requests(QVMAssetHandler::kTotalAssetPath).size(), 1u);
    ASSERT_TRUE(mine->assetModel());
    EXPECT_EQ(figures(header), (std::vector<std::string>{"56,789.12", "12.34", "1,234.56", "5,000.00"}));
    EXPECT_TRUE(UIDriver::isVisible(arrow(header)));

    // The arrow opens the strip and the table takes the taller header.
    EXPECT_TRUE(UIDriver::tap(arrow(header)));
    runUntilIdle();
    EXPECT_TRUE(arrow(header)->isSelected());
    EXPECT_EQ(arrow(header)->currentImage()->name(), "jiantou_up");
    EXPECT_EQ(header->frame().height(), H() * 233 / 667);
    EXPECT_TRUE(UIDriver::findByText("转入待确认（元）"));
    EXPECT_EQ(mine->tableView()->tableHeaderView(), header);

    // Leaving closes it; coming back asks again.
    push(std::make_shared<QVMBaseViewController>());
    EXPECT_FALSE(arrow(header)->isSelected());
    EXPECT_EQ(header->frame().height(), H() * 193 / 667);
    stack->popViewControllerAnimated(false);
    runFor(1);
    settle();
    // Popping back makes the page appear again, so a second request goes out, and the strip stays
    // closed.
    EXPECT_EQ(requests(QVMAssetHandler::kTotalAssetPath).size(), 2u);
    EXPECT_FALSE(UIDriver::findByText("转入待确认（元）"));

    // A failed load keeps the last figures and shows no message.
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, 1234, 1, "暂不可用");
    mine->viewWillAppear(false);
    settle();
    runUntilIdle();
    EXPECT_EQ(figures(header)[0], "56,789.12");
    EXPECT_TRUE(messages().empty());

    // So does an end with neither reply nor error (the refresh budget spent).
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, -402, 10);
    mine->viewWillAppear(false);
    settle();
    runUntilIdle();
    ASSERT_TRUE(mine->assetModel());
    EXPECT_EQ(figures(header), (std::vector<std::string>{"56,789.12", "12.34", "1,234.56", "5,000.00"}));
    EXPECT_FALSE(arrow(header)->isHidden());
}

TEST_F(MineHeaderTest, ASessionTheServiceRefusesToRenewShowsTheLoggedOutHeader) {
    logIn();
    auto mine = showMine();
    ASSERT_EQ(mine->tableView()->tableHeaderView(), mine->loginedView());
    EXPECT_EQ(figures(mine->loginedView())[0], "56,789.12");

    // The access token and the purse have expired and the service no longer
    // knows the login token: both refreshes are refused with -401.
    QVMUser::sharedUser()->setLoginToken("a login token the service has forgotten");
    // With the login token unknown to the service, a single -402 starts a renewal that is refused.
    // That logs the user out, clears the model and the logged-in figures, and swaps the table
    // header.
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, -402, 1);
    mine->viewWillAppear(false);
    settle();
    runUntilIdle();
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->unLoginView());
    EXPECT_FALSE(mine->assetModel());
    EXPECT_EQ(figures(mine->loginedView()), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    // The bar's left item is the logged-out one too.
    auto left = mine->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(left && left->image());
    // The logged-out left item uses kPlatformIcon, and the bar item is checked through the
    // navigation item rather than the bar view.
    EXPECT_EQ(left->image()->name(), QVMMineViewController::kPlatformIcon);
}

TEST_F(MineHeaderTest, AnAnswerOvertakenByALaterRequestOrALogoutIsDropped) {
    logIn();
    auto mine = showMine();
    // Of two requests in flight only the later one's answer is applied,
    // whichever arrives first.
    int earlier = 0, later = 0;
    // Both requests go out before settling lets either one be answered, and only the later one's
    // block runs, exactly once.
    mine->requestDataCompeletionBlock([&earlier] { ++earlier; });
    mine->requestDataCompeletionBlock([&later] { ++later; });
    settle();
    EXPECT_EQ(earlier, 0);
    EXPECT_EQ(later, 1);

    // The user logs out while the page's request is on its way: the answer
    // puts neither the logged-in header nor a figure on the page.
    mine->loginedView()->reset();
    // One request goes out while logged in, and the logout and a second appearance follow before
    // anything is answered.
    mine->viewWillAppear(false);
    QVMUser::sharedUser()->quitLogin();
    mine->viewWillAppear(false);
    settle();
    EXPECT_EQ(mine->tableView()->tableHeaderView(), mine->unLoginView());
    EXPECT_FALSE(mine->assetModel());
    EXPECT_EQ(figures(mine->loginedView()), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
}

TEST_F(MineHeaderTest, AFailedFirstLoadShowsZerosAndNoArrow) {
    logIn();
    // -401 on the very first answer: with no earlier figures to keep, the header shows zeros and
    // hides the arrow.
    service().state().forceEnvelopeCode(QVMAssetHandler::kTotalAssetPath, -401, 1, "请先登录");
    auto mine = showMine();
    EXPECT_FALSE(mine->assetModel());
    EXPECT_EQ(figures(mine->loginedView()), (std::vector<std::string>{"0.00", "0.00", "0.00", "0.00"}));
    EXPECT_TRUE(arrow(mine->loginedView())->isHidden());
}

} // namespace
