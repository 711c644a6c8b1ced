/*
 * Checks the parents' subsidy settings page as it looks when pushed onto the app's own navigation
 * stack. show sets the main screen's size and the window frame, builds a stack on a base screen,
 * and pushes the page with the bottom bar hidden. It then lays the page out, and every test except
 * the standalone header test calls it before reading page. A parameterised suite checks the
 * geometry of the header, its band and the bottom bar on three screen sizes. The other tests check
 * the sample plan shown, controls that have no action, and how the header formats the total.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "products/parents/QVMSubsidyHeaderView.h"
#include "products/parents/QVMSubsidyInfoCell.h"
#include "products/parents/QVMSubsidyInfoView.h"
#include "products/parents/QVMSubsidySettingBottomView.h"
#include "products/parents/QVMSubsidySettingViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/shell/base/ScreenFixture.h"

namespace {

using harness::UIDriver;

class SubsidyTest : public ScreenTest {
protected:
    void TearDown() override {
        // Releases the page before the base fixture tears down the window and its screens.
        page.reset();
        ScreenTest::TearDown();
    }
    // The page pushed onto a stack, as the mine page would push it.
    void show(ui::Size screen = {375, 667}) {
        // Uses scale 2, with the window frame matched to the same size so the page lays out
        // against these dimensions.
        gfx::Screen::main()->setSize(screen, 2);
        window->setFrame(ui::Rect(0, 0, screen.width, screen.height));
        // The app's own stack, whose bar lies above its screens' views.
        nav = QVMNavigationController::create(QVMBaseViewController::create());
        window->setRootViewController(nav);
        settle();
        page = std::make_shared<QVMSubsidySettingViewController>();
        page->setHidesBottomBarWhenPushed(true);
        // After the pushed page settles, layoutIfNeeded gives its subviews their final frames
        // before the tests read them.
        nav->pushViewController(page, true);
        settle();
        page->view()->layoutIfNeeded();
    }
    // Returns the card in row 0, or null if that row has no cell on screen or the cell is of
    // another type.
    std::shared_ptr<QVMSubsidyInfoCell> card() {
        return std::dynamic_pointer_cast<QVMSubsidyInfoCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    }

    std::shared_ptr<QVMSubsidySettingViewController> page;
};

struct SizeCase {
    double width, height;
    // header is the head's height and band the plan view's height. gap20 is the title's y, and
    // gap7 the space between the title's bottom and the total label.
    double header, band, gap20, gap7;
};

class SubsidySizeTest : public SubsidyTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SubsidySizeTest, TheHeadScalesByWidthOnlyOffThe667And736Screens) {
    const auto c = GetParam();
    show({c.width, c.height});
    auto head = page->headerView();
    EXPECT_DOUBLE_EQ(head->frame().height(), c.header);
    EXPECT_DOUBLE_EQ(head->frame().width(), c.width);
    EXPECT_DOUBLE_EQ(page->tableView()->tableHeaderView()->frame().height(), c.header);
    head->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(head->planView()->frame().height(), c.band);
    EXPECT_DOUBLE_EQ(head->subsidyView()->frame().y(), c.band);
    EXPECT_DOUBLE_EQ(head->subsidyView()->frame().height(), c.header - c.band);
    EXPECT_DOUBLE_EQ(head->titleLabel()->frame().y(), c.gap20);
    EXPECT_DOUBLE_EQ(head->totalLabel()->frame().y(), head->titleLabel()->frame().maxY() + c.gap7);
    // The horizontal line ends one point above the band's bottom edge.
    EXPECT_DOUBLE_EQ(head->hLineView()->frame().maxY(), c.band - 1);
    EXPECT_DOUBLE_EQ(head->vLineView()->frame().midX(), c.width / 2);
    EXPECT_DOUBLE_EQ(head->countLabel()->frame().x(), head->vLineView()->frame().maxX() + 12);

    // The bar: the stop button one point wider than half the screen.
    auto bar = page->bottomView();
    EXPECT_DOUBLE_EQ(bar->frame().height(), 47);
    EXPECT_DOUBLE_EQ(bar->frame().maxY(), page->view()->bounds().height());
    EXPECT_DOUBLE_EQ(page->tableView()->frame().maxY(), bar->frame().y());
    bar->layoutIfNeeded();
    // The stop button is half the width plus one point, and the modify button half the width
    // ending at the right edge. At 375 that gives 188.5 and 187.5 points.
    EXPECT_DOUBLE_EQ(bar->stopButton()->frame().width(), c.width / 2 + 1);
    EXPECT_DOUBLE_EQ(bar->modifyButton()->frame().width(), c.width / 2);
    EXPECT_DOUBLE_EQ(bar->modifyButton()->frame().maxX(), c.width);
}

// Only the 320-wide screen scales by width: the header is 150 × 320/375 = 128, the band 60 ×
// 320/375 = 51.2, and the gaps scale alike. The 667 and 736 screens both keep 150 and 60, so the
// wider 414 screen does not scale up.
INSTANTIATE_TEST_SUITE_P(Screens, SubsidySizeTest,
                         ::testing::Values(SizeCase{320, 568, 128, 51.2, 20 * 320.0 / 375, 7 * 320.0 / 375},
                                           SizeCase{375, 667, 150, 60, 20, 7},
                                           SizeCase{414, 736, 150, 60, 20, 7}));

TEST_F(SubsidyTest, ShowsTheSamplePlanWithFourTermsOnlyTheLastWithoutALine) {
    show();
    EXPECT_EQ(page->title(), "父母理财");
    for (const char* text : {"父母安享计划", "累计补贴金额（元）", "1,500.25", "成功补贴3次", "终止", "修改"})
        EXPECT_TRUE(UIDriver::findByText(text)) << text;
    auto table = page->tableView();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 1);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 315);
    auto cell = card();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "QVMSubsidyInfoCellIdentfier");
    cell->layoutIfNeeded();
    // The info view is inset 10 points at the sides and 15 at the top and bottom, giving 355 by
    // 285 on a 375 by 315 row.
    EXPECT_EQ(cell->infoView()->frame(), ui::Rect(10, 15, 375 - 20, 315 - 30));

    auto terms = cell->infoView()->tableView();
    terms->layoutIfNeeded();
    ASSERT_EQ(terms->numberOfRowsInSection(0), 4);
    EXPECT_DOUBLE_EQ(terms->rectForHeaderInSection(0).height(), 93);
    const std::string titles[] = {"补贴金额", "银行卡", "转出日期", "首次扣款日期"};
    const std::string values[] = {"1,000元/月", "光大银行【5422】", "每月7号", "2016-10-07"};
    for (int row = 0; row < 4; ++row) {
        auto term = std::dynamic_pointer_cast<QVMSubsidyInfoViewCell>(terms->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(term) << row;
        EXPECT_DOUBLE_EQ(term->frame().height(), 48);
        EXPECT_EQ(term->titleLabel()->text(), titles[row]);
        EXPECT_EQ(term->descriptionLabel()->text(), values[row]);
        // Only the last term, row 3, hides its separator line.
        EXPECT_EQ(term->lineView()->isHidden(), row == 3) << row;
    }
}

TEST_F(SubsidyTest, NoControlActsAndTheCardRowShowsNoSelection) {
    show();
    auto head = page->headerView();
    auto bar = page->bottomView();
    // None of the three buttons has a touch-up action, so the taps below leave the stack at the
    // base screen and the page, with nothing presented.
    for (const auto& button : {head->detailButton(), bar->stopButton(), bar->modifyButton()})
        EXPECT_EQ(button->actionCount(ui::ControlEventTouchUpInside), 0u);
    EXPECT_TRUE(UIDriver::tapText("终止"));
    EXPECT_TRUE(UIDriver::tapText("修改"));
    EXPECT_TRUE(UIDriver::tap(head->detailButton()));
    runFor(1);
    EXPECT_EQ(page->navigationController()->viewControllers().size(), 2u);
    EXPECT_FALSE(page->presentedViewController());

    auto cell = card();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    // Highlighting on and off leaves the content view's background at F2F2F2, while the info view
    // stays white.
    cell->setHighlighted(true, false);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    cell->setHighlighted(false, false);
    EXPECT_EQ(cell->contentView()->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    EXPECT_EQ(cell->infoView()->backgroundColor(), ext::colorWithHEX(0xFFFFFF));
}

TEST_F(SubsidyTest, TheTotalShowsTheMoneyTextOfTheAmountItIsGiven) {
    // Built on its own, without show, because only the header's text handling is under test.
    auto head = QVMSubsidyHeaderView::create(ui::Rect(0, 0, 375, 150));
    struct Case {
        std::string amount, shown;
    };
    // The total keeps the string it was given, while the label shows it grouped in thousands with
    // two decimals. A string that is not a number shows 0.00.
    const Case cases[] = {{"12344.89", "12,344.89"}, {"0.5", "0.50"}, {"-1234567", "-1,234,567.00"}, {"abc", "0.00"}};
    for (const auto& c : cases) {
        head->setTotalSubsidy(c.amount);
        EXPECT_EQ(head->totalSubsidy(), c.amount);
        EXPECT_EQ(head->totalLabel()->text(), c.shown) << c.amount;
    }
    // Setting the count has no effect: the stored count stays empty and the label keeps its sample
    // text.
    head->setSubsidyCount("9");
    EXPECT_TRUE(head->subsidyCount().empty());
    EXPECT_EQ(head->countLabel()->text(), "成功补贴3次");
}

} // namespace
