/*
 * Checks the mine page's cells and footer on their own, without the page controller. Each test
 * builds one view, puts it on the fixture's window at the main screen's width with shown(), lays
 * it out, then calls its setters and compares frames, texts, colours and enabled states. The cells
 * read the login state from the shared user's id when they are configured, so a test sets that id
 * before it configures a cell. The frames expected here assume a 375-point-wide main screen, and
 * each case loop labels its failures with the input that caused them.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineCellButton.h"
#include "mine/page/QVMMineDiscoverCell.h"
#include "mine/page/QVMMineFinanceCell.h"
#include "mine/page/QVMMineFooterview.h"
#include "mine/page/QVMMineWalletCell.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;

// Helpers on the shared mine-screen fixture, whose window every view here is added to.
class MineCellsTest : public MineScreenTest {
protected:
    // The view on the window, at its size, laid out.
    template <class V>
    std::shared_ptr<V> shown(std::shared_ptr<V> view, double height) {
        // The width is read from the main screen, so on a 375-point screen the cell is 375 wide,
        // which every 375 in the expected frames below relies on.
        view->setFrame(ui::Rect(0, 100, gfx::Screen::main()->size().width, height));
        window->addSubview(view);
        // The view is laid out before it is returned, so callers can read subview frames straight
        // away without a layout call of their own.
        view->layoutIfNeeded();
        return view;
    }
    // A non-empty user id is what the cells treat as logged in; tests that leave it unset see the
    // logged-out layout, and the grid test clears it again with an empty id.
    static void logInLocally() { QVMUser::sharedUser()->setUserId("20160001"); }
    static ui::Color hex(uint32_t value) { return ext::colorWithHEX(value); }
    // Gives how far a view's centre sits below its button's vertical centre. For a 70-point button
    // the centre is 35, so a label centred at 22 gives -13. The view must already have a
    // superview.
    static double centreOffset(const ui::ViewPtr& v) {
        const auto button = v->superview();
        return v->frame().midY() - button->bounds().height() / 2;
    }
};

// Withdrawal turns on only above 0.001: at 0.0011 it is enabled even though the label, rounded to
// two places, still reads 0.00. The decision therefore uses the raw balance, not the text. No
// balance or a negative one disables it too, while recharge stays enabled in every case.
TEST_F(MineCellsTest, TheWalletRowEnablesWithdrawalAboveATenthOfACent) {
    logInLocally();
    auto cell = shown(QVMMineWalletCell::create(), QVMMineWalletCell::cellHeight());
    EXPECT_EQ(cell->reuseIdentifier(), "QVMMineWalletCellIdentifier");
    EXPECT_TRUE(cell->highlightEnabled());
    EXPECT_EQ(cell->titleLabel()->text(), "沐泉匣");
    EXPECT_EQ(cell->walletBgView()->frame(), ui::Rect(0, 0, 375, 68));
    EXPECT_EQ(cell->lineView()->frame(), ui::Rect(0, 68, 375, 10));
    EXPECT_EQ(cell->rechargeButton()->frame(), ui::Rect(295, 19, 60, 30));
    EXPECT_EQ(cell->withdrawButton()->frame(), ui::Rect(215, 19, 60, 30));
    // The title moves from 16 to 15 once a balance has been set, and the loop checks the 15.
    EXPECT_EQ(cell->titleLabel()->frame().y(), 16);  // before the first configuration

    struct Case {
        std::optional<double> balance;
        std::string text;
        bool withdraw;
    };
    // -5 keeps its sign as -5.00, and 3000 gains a thousands separator as 3,000.00.
    const std::vector<Case> cases = {
        {0.001, "0.00", false}, {0.0011, "0.00", true}, {std::nullopt, "0.00", false},
        {-5, "-5.00", false},   {3000, "3,000.00", true},
    };
    for (const auto& c : cases) {
        cell->setSubviewsProperties(c.balance);
        cell->layoutIfNeeded();
        const std::string what = c.balance ? std::to_string(*c.balance) : "none";
        EXPECT_FALSE(cell->balanceLabel()->isHidden()) << what;
        EXPECT_EQ(cell->balanceLabel()->text(), c.text) << what;
        EXPECT_EQ(cell->titleLabel()->frame().y(), 15) << what;
        const auto& w = cell->withdrawButton();
        EXPECT_EQ(w->isEnabled(), c.withdraw) << what;
        // The enabled and disabled styles differ in background, title colour and border together,
        // and all three are checked so that a partial restyle fails.
        EXPECT_EQ(w->backgroundColor(), hex(c.withdraw ? 0xFFFFFF : 0xCECECE)) << what;
        EXPECT_EQ(w->titleColorForState(ui::ControlStateNormal), hex(c.withdraw ? 0xFC6368 : 0xFFFFFF)) << what;
        EXPECT_EQ(w->layer()->borderColor(), hex(c.withdraw ? 0xFC6368 : 0xCECECE)) << what;
        EXPECT_TRUE(cell->rechargeButton()->isEnabled()) << what;
    }
}

// Logged out, a balance of none and a balance of zero behave the same: the figure is hidden and
// both buttons stay enabled in the enabled style.
TEST_F(MineCellsTest, LoggedOutTheWalletRowShowsItsTitleAloneAndEverythingActs) {
    auto cell = shown(QVMMineWalletCell::create(), QVMMineWalletCell::cellHeight());
    for (auto balance : {std::optional<double>(), std::optional<double>(0)}) {
        cell->setSubviewsProperties(balance);
        cell->layoutIfNeeded();
        EXPECT_TRUE(cell->balanceLabel()->isHidden());
        EXPECT_TRUE(cell->withdrawButton()->isEnabled());
        EXPECT_EQ(cell->withdrawButton()->backgroundColor(), hex(0xFFFFFF));
        EXPECT_TRUE(cell->rechargeButton()->isEnabled());
        EXPECT_EQ(cell->titleLabel()->frame().midY(), 34);  // centred in the 68-point panel
        // The title keeps its 15-point left inset while it is re-centred vertically.
        EXPECT_EQ(cell->titleLabel()->frame().x(), 15);
    }
    // A reused cell shows the next state: logged in again, the balance is back.
    logInLocally();
    // The balance parameter is optional, so 0 is a present zero. Logged in, zero is not above the
    // threshold, so the balance shows and withdraw turns off again on the same reused cell.
    cell->setSubviewsProperties(0);
    EXPECT_FALSE(cell->balanceLabel()->isHidden());
    EXPECT_FALSE(cell->withdrawButton()->isEnabled());
}

TEST_F(MineCellsTest, TheProductGridShowsHoldingsLoggedInAndCentresItsEntriesLoggedOut) {
    logInLocally();
    auto cell = shown(QVMMineFinanceCell::create(), QVMMineFinanceCell::cellHeight());
    ASSERT_EQ(cell->buttons().size(), 4u);
    const std::vector<std::string> titles = {"恒岚计", "周汐计", "基金", "智能投顾"};
    const std::vector<std::string> icons = {"Mine_TPK_Icon", "Mine_SMV_Icon", "Mine_JJ_Icon", "Mine_ZNDT_Icon"};
    // Two columns share 375 points with a 1-point gap, so each is (375 - 1) / 2 = 187 wide. Button
    // i sits at x = 188 * (i % 2) and y = 71 * (i / 2), so button 3 lands at (188, 71).
    const double column = (375.0 - 1) / 2;
    for (size_t i = 0; i < 4; ++i) {
        const auto& b = cell->buttons()[i];
        EXPECT_EQ(b->title(), titles[i]);
        EXPECT_EQ(b->titleLabel()->text(), titles[i]);
        ASSERT_TRUE(b->icon());
        EXPECT_EQ(b->icon()->name(), icons[i]);
        EXPECT_EQ(b->frame(), ui::Rect((column + 1) * double(i % 2), 71.0 * double(i / 2), column, 70)) << i;
        EXPECT_EQ(cell->buttonWithIndex(long(i)), b);
    }
    // Indices above the last button or below zero give null rather than failing.
    EXPECT_FALSE(cell->buttonWithIndex(4));
    EXPECT_FALSE(cell->buttonWithIndex(-1));
    // Two 70-point rows plus the 1-point gap end at 141, where the 10-point divider starts, so the
    // cell is 151 tall in all.
    EXPECT_EQ(cell->lineView()->frame(), ui::Rect(0, 141, 375, 10));

    // The negative holding keeps its sign, the string "2000" still parses as a number, and the
    // third entry's key is absent, so it shows 0.00.
    auto model = QVMAssetModel::fromJSON({{"tpk_total", 21789.12}, {"smv_total", -5}, {"fintech_total", "2000"}});
    cell->setModel(model);
    cell->updatePageSubviews();
    cell->layoutIfNeeded();
    const std::vector<std::string> holdings = {"21,789.12", "-5.00", "0.00", "2,000.00"};
    for (size_t i = 0; i < 4; ++i) {
        const auto& b = cell->buttons()[i];
        EXPECT_EQ(b->subTitle(), holdings[i]) << i;
        EXPECT_FALSE(b->subTitleLabel()->isHidden()) << i;
        // The image's top is at 35 - 7 - 25 = 3: 7 points above the 70-point button's centre, less
        // half of the 50-point image.
        EXPECT_EQ(b->imageView()->frame(), ui::Rect(7, 35 - 7 - 25, 50, 50)) << i;
        // Logged in, the title sits 13 points above the button's centre and the holding 10 points
        // below it, with the title starting at x 62.
        EXPECT_EQ(centreOffset(b->titleLabel()), -13) << i;
        EXPECT_EQ(centreOffset(b->subTitleLabel()), 10) << i;
        EXPECT_EQ(b->titleLabel()->frame().x(), 62) << i;
        // The grid's buttons draw their own labels: those are their texts.
        EXPECT_EQ(UIDriver::textsOf(b), (std::vector<std::string>{titles[i], holdings[i]})) << i;
    }
    // A null model resets every holding to 0.00, not to empty.
    cell->setModel(nullptr);
    for (const auto& b : cell->buttons()) EXPECT_EQ(b->subTitle(), "0.00");

    // Logged out the entries are centred and show no holding.
    QVMUser::sharedUser()->setUserId("");
    cell->updatePageSubviews();
    cell->layoutIfNeeded();
    for (const auto& b : cell->buttons()) {
        EXPECT_TRUE(b->subTitleLabel()->isHidden());
        // Logged out, the image and the title both sit on the button's middle instead of being
        // stacked.
        EXPECT_EQ(centreOffset(b->imageView()), 0);
        EXPECT_EQ(centreOffset(b->titleLabel()), 0);
        EXPECT_EQ(UIDriver::textsOf(b), std::vector<std::string>{b->title()});
    }
    // A tap on an entry's text is a tap on its button.
    std::string tapped;
    // Each action captures its own button's title, so the string shows which button the tap
    // reached.
    for (const auto& b : cell->buttons())
        b->addTarget(nullptr, "", ui::ControlEventTouchUpInside, [&tapped, title = b->title()] { tapped = title; });
    // The tap lands on the title label found by its text. The assertion shows the label passes the
    // touch on to its button.
    EXPECT_TRUE(UIDriver::tapText("基金"));
    EXPECT_EQ(tapped, "基金");
}

// A two-slot row in which only the first slot has an entry; the second has no title and no icon.
TEST_F(MineCellsTest, TheParentsRowHasOneEntryAndStaysGrey) {
    auto cell = shown(QVMMineDiscoverCell::create(), QVMMineDiscoverCell::cellHeight());
    EXPECT_EQ(cell->reuseIdentifier(), "QVMMineDiscoverCellIdentifier");
    ASSERT_EQ(cell->buttons().size(), 2u);
    // 375 / 2 + 1 = 188.5 is used both as the blank slot's x and as its width.
    const double column = 375.0 / 2 + 1;
    EXPECT_EQ(cell->buttons()[0]->title(), "父母理财");
    ASSERT_TRUE(cell->buttons()[0]->icon());
    EXPECT_EQ(cell->buttons()[0]->icon()->name(), "jijinfn");
    EXPECT_EQ(cell->buttons()[1]->title(), "");
    EXPECT_FALSE(cell->buttons()[1]->icon());
    EXPECT_EQ(cell->buttons()[1]->frame(), ui::Rect(column, 0, column, 70));
    EXPECT_FALSE(cell->buttonWithIndex(2));

    // Without a model the entry shows no holding at all, unlike the finance grid, which shows
    // 0.00.
    cell->setModel(nullptr);
    EXPECT_EQ(cell->buttons()[0]->subTitle(), "");
    // No reply fills the parents' holding, so a loaded summary shows 0.00.
    cell->setModel(QVMAssetModel::fromJSON({{"fmlcTotal", 5}, {"total", 9}}));
    EXPECT_EQ(cell->buttons()[0]->subTitle(), "0.00");
    // The blank slot stays empty whatever model is set.
    EXPECT_EQ(cell->buttons()[1]->subTitle(), "");
    // Highlighting, on or off, leaves the content the same grey.
    for (bool on : {true, false}) {
        cell->setHighlighted(on, false);
        EXPECT_EQ(cell->contentView()->backgroundColor(), hex(0xF2F2F2)) << on;
    }
}

TEST_F(MineCellsTest, TheFooterPictureRunsItsBlockWhenOneIsSet) {
    const auto screen = gfx::Screen::main()->size();
    // The footer is 110/667 of the screen height: 110 points on a 667-point screen, of which the
    // picture takes 90.
    auto footer = QVMMineFooterview::create(ui::Rect(0, 0, screen.width, screen.height * 110 / 667));
    footer->setFrame(ui::Rect(0, 300, screen.width, screen.height * 110 / 667));
    window->addSubview(footer);
    footer->layoutIfNeeded();
    EXPECT_EQ(footer->backgroundColor(), hex(0xF2F2F2));
    EXPECT_EQ(footer->adImageView()->frame(), ui::Rect(0, 0, 375, 90));
    footer->adImageView()->setImage(gfx::Image::named("banner_01"));

    EXPECT_TRUE(UIDriver::tap(footer->adImageView()));  // no block: nothing happens
    int taps = 0;
    // The block is read when the tap happens, so one set after layout still fires, once per tap.
    footer->tapAdImageBlock = [&taps] { ++taps; };
    EXPECT_TRUE(UIDriver::tap(footer->adImageView()));
    EXPECT_EQ(taps, 1);
}

} // namespace
