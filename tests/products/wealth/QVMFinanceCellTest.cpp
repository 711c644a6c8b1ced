/*
 * Checks how the finance row cell fills itself from a product model after loading from its
 * interface file. product() builds one fixed sample in which only the sale status, isBuy and
 * contracttype vary. look() classifies the buy button by its border, background and title colour,
 * and rateRuns() splits the rate label into its styled runs with their font sizes. The buy block
 * only counts taps, so each check compares the count before and after buyButtonClick. The tests
 * cover the status table, the countdown before sale, the texts and rate runs, and configuring with
 * null or with a home product.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "platform/graphics/AttributedString.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"

namespace {

enum class Look { Red, Grey, Bordered };

class FinanceCellTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        // Loading from the interface file rather than building in code gives the cell its outlets
        // and constraints; the assert stops the test if loading fails.
        cell = ui::InterfaceFile::loadView<QVMFinanceCell>("QVMFinanceCell");
        ASSERT_TRUE(cell);
        cell->buyButtonBlock = [this] { ++buys; };
    }

    // The defaults are isBuy 0 and contracttype 2. With those defaults, status 0 is the only
    // tappable case in the table below.
    static std::shared_ptr<QVMQueryModel> product(double status, double isBuy = 0, double contracttype = 2) {
        auto p = std::make_shared<QVMQueryModel>();
        p->contractName = "恒岚计·企融101期";
        p->interEst = "8.2";
        p->interAdd = "0.00";
        p->investLimitTime = 90;
        p->surplusMoney = "12000.00";
        p->status = status;
        p->isBuy = isBuy;
        p->contracttype = contracttype;
        return p;
    }
    std::string title() const { return cell->buyButton->titleForState(ui::ControlStateNormal).value_or(""); }
    Look look() const {
        const auto& b = *cell->buyButton;
        // Bordered needs all four to hold: border width 1, white background, and the same hex for
        // border and title. Otherwise the button must be borderless with a white title, and only
        // its background decides red or grey.
        if (b.layer()->borderWidth() == 1 && b.backgroundColor() == ui::Color::whiteColor() &&
            b.layer()->borderColor() == ui::Color::fromHex(0xF56B67) &&
            b.titleColorForState(ui::ControlStateNormal) == ui::Color::fromHex(0xF56B67))
            return Look::Bordered;
        EXPECT_EQ(b.layer()->borderWidth(), 0);
        EXPECT_EQ(b.titleColorForState(ui::ControlStateNormal), ui::Color::whiteColor());
        return b.backgroundColor() == ui::Color::fromHex(0xFC6368) ? Look::Red : Look::Grey;
    }
    // The rate label's runs: (text, font size).
    std::vector<std::pair<std::string, double>> rateRuns() const {
        std::vector<std::pair<std::string, double>> out;
        const auto& text = cell->profitPercentLabel->attributedText();
        // With no attributed text the list is empty, so any expected runs fail to match.
        if (!text) return out;
        for (const auto& run : text->runs())
            out.emplace_back(text->substring(run.range).string(), run.attributes.font ? run.attributes.font->pointSize() : 0);
        return out;
    }

    std::shared_ptr<QVMFinanceCell> cell;
    int buys = 0;
};

TEST_F(FinanceCellTest, TheButtonFollowsTheSaleStateAndOnlyOnSaleTapsGoThrough) {
    struct Case {
        double status, isBuy, contracttype;
        std::string title;
        Look look;
        bool tappable;
    } cases[] = {
        {-4, 0, 2, "已流标", Look::Grey, false},   {-3, 0, 2, "已下架", Look::Grey, false},
        {-2, 0, 2, "暂停投资", Look::Grey, false}, {-1, 0, 2, "待审核", Look::Grey, false},
        {0, 0, 2, "立即购买", Look::Red, true},    {1, 0, 2, "已售罄", Look::Grey, false},
        {2, 0, 2, "计息中", Look::Grey, false},    {3, 0, 2, "回款中", Look::Grey, false},
        {4, 0, 2, "已结束", Look::Grey, false},
        {0, 1, 1, "仅限新手购买", Look::Grey, false},  // for new users only
        {3, 1, 1, "仅限新手购买", Look::Grey, false},
        {0, 1, 2, "立即购买", Look::Red, true},
    };
    for (const auto& c : cases) {
        cell->configWithModel(product(c.status, c.isBuy, c.contracttype));
        // buys accumulates across cases, so each case checks only its own difference.
        const int before = buys;
        cell->buyButtonClick();
        EXPECT_EQ(title(), c.title) << c.status;
        EXPECT_EQ(look(), c.look) << c.status;
        EXPECT_EQ(cell->canBuy, c.tappable) << c.status;
        EXPECT_EQ(buys - before, c.tappable ? 1 : 0) << c.status;
        EXPECT_FALSE(cell->buyButton->isHidden());
    }
    // A status outside the table keeps the look but never lets a tap through.
    cell->configWithModel(product(0));
    // Configuring with status 0 first leaves the on-sale title in place; status 7 keeps that title
    // but clears canBuy.
    cell->configWithModel(product(7));
    EXPECT_EQ(title(), "立即购买");
    EXPECT_FALSE(cell->canBuy);
    // Without a block nothing happens.
    cell->configWithModel(product(0));
    cell->buyButtonBlock = nullptr;
    cell->buyButtonClick();
    // The two tappable cases above each added one, so the total stays at 2 once the block is
    // removed.
    EXPECT_EQ(buys, 0 + 2);
}

TEST_F(FinanceCellTest, BeforeTheSaleTheButtonCountsDownOnTheClock) {
    auto p = product(QVMQueryModel::kStatusNotOpen);
    // 86400 + 3600 + 61 seconds ahead is one day, one hour, one minute and one second, so each
    // unit first reads 01.
    p->dataPoor = ext::normalFormat(ext::now() + 86400 + 3600 + 61);
    cell->configWithModel(p);
    EXPECT_EQ(look(), Look::Bordered);
    EXPECT_EQ(title(), "01天01小时01分01秒");
    EXPECT_FALSE(cell->canBuy);
    // configWithModel shows the bare remaining time, and changeTimeWith adds the prefix. The title
    // label must match the title set for the normal state.
    cell->changeTimeWith(p);
    EXPECT_EQ(title(), "开售倒计时:01天01小时01分01秒");
    EXPECT_EQ(cell->buyButton->titleLabel()->text(), title());
    // After a second of run loop, the seconds fall from 01 to 00.
    runFor(1);
    cell->changeTimeWith(p);
    EXPECT_EQ(title(), "开售倒计时:01天01小时01分00秒");
    cell->buyButtonClick();
    EXPECT_EQ(buys, 0);

    // A moment past or unreadable counts as reached; the button stays bordered.
    for (const char* moment : {"2001-01-01 00:00:00", "soon", ""}) {
        // Each of the three values gives the all-zero countdown, and the button keeps the bordered
        // look.
        p->dataPoor = moment;
        cell->configWithModel(p);
        cell->changeTimeWith(p);
        EXPECT_EQ(title(), "开售倒计时:00天00小时00分00秒") << moment;
        EXPECT_EQ(look(), Look::Bordered);
    }

    // Only a product with isBuy 0 ticks; others keep the time of their filling.
    p->dataPoor = ext::normalFormat(ext::now() + 100);
    // 100 seconds ahead reads as 01 minute 40 seconds. With isBuy 2, changeTimeWith leaves the
    // unprefixed title from configWithModel.
    p->isBuy = 2;
    cell->configWithModel(p);
    cell->changeTimeWith(p);
    EXPECT_EQ(title(), "00天00小时01分40秒");
}

TEST_F(FinanceCellTest, TheRowShowsTheProductsTexts) {
    auto p = product(0);
    p->actJb = "年末加息特惠";
    p->queryDesc = "稳健";
    p->repaymentmethod = 2;
    cell->configWithModel(p);
    EXPECT_EQ(cell->financeTitleLabel->text(), "恒岚计·企融101期");
    // The six-character tag shows its first five characters.
    EXPECT_EQ(cell->titleStateLabel->text(), "年末加息特");
    EXPECT_FALSE(cell->titleStateLabel->isHidden());
    EXPECT_EQ(cell->queryDesc->text(), "稳健");
    EXPECT_EQ(cell->investLimitLabel->text(), "投资期限：90天");
    EXPECT_EQ(cell->surplusPurchaseLabel->text(), "剩余可购：12000.00元");
    EXPECT_FALSE(cell->circleImageView->isHidden());
    EXPECT_FALSE(cell->monthPayLabel->isHidden());
    EXPECT_EQ(cell->profitPercentLabel->text(), "8.2%");
    // The base rate runs at 22 and the percent sign at 12; an interAdd of 0.00 adds no run.
    EXPECT_EQ(rateRuns(), (std::vector<std::pair<std::string, double>>{{"8.2", 22}, {"%", 12}}));
    EXPECT_EQ(cell->midViewTopConstraint->constant(), 17);
    EXPECT_TRUE(cell->titleBottomLine->isHidden());
    EXPECT_TRUE(cell->safeBackgroundView->isHidden());

    // The tag is cut by characters: never half an emoji.
    p->actJb = "🎉🎉🎉";
    p->interAdd = "1.5";
    // Repayment method 1 hides the circle image and the monthly label that method 2 showed.
    p->repaymentmethod = 1;
    p->queryDesc = "";
    cell->configWithModel(p);
    EXPECT_EQ(cell->titleStateLabel->text(), "🎉🎉");
    EXPECT_EQ(cell->profitPercentLabel->text(), "8.2+1.5%");
    // A nonzero interAdd becomes its own run at size 14, prefixed with a plus sign.
    EXPECT_EQ(rateRuns(), (std::vector<std::pair<std::string, double>>{{"8.2", 22}, {"+1.5", 14}, {"%", 12}}));
    EXPECT_TRUE(cell->circleImageView->isHidden());
    EXPECT_TRUE(cell->monthPayLabel->isHidden());
    EXPECT_EQ(cell->queryDesc->text(), "");

    p->actJb = "";
    cell->configWithModel(p);
    EXPECT_TRUE(cell->titleStateLabel->isHidden());
    // Hiding the empty tag leaves its font at 12.
    EXPECT_EQ(cell->titleStateLabel->font().pointSize(), 12);

    // Nothing keeps the row as it was; a home product hides the button.
    cell->configWithModel(nullptr);
    // Null changes nothing, so the rate from the previous product stays.
    EXPECT_EQ(cell->profitPercentLabel->text(), "8.2+1.5%");
    auto home = std::make_shared<QVMHomeQueryModel>();
    home->interEst = "7";
    cell->configWithModel(home);
    // A home product hides the buy button, shows the safe background, and moves it up by 32.
    EXPECT_TRUE(cell->buyButton->isHidden());
    EXPECT_FALSE(cell->safeBackgroundView->isHidden());
    EXPECT_EQ(cell->safeTopConstraint->constant(), -32);
    // The heights are static and do not depend on any configured model.
    EXPECT_EQ(QVMFinanceCell::cellHeight(), 185);
    EXPECT_EQ(QVMFinanceCell::cellDecreaseHeight(), 164);
}

} // namespace
