/*
 * Loads QVMFundCell from its interface file and checks how configWithModel turns a QVMFundModel
 * into label text, attributed runs, colours and the buy button's state. SetUp wires buyFundBlock
 * to a counter, so taps can be counted through buys. fund() builds a fully filled model that each
 * case copies and changes one field of. runs() flattens a label's attributed text into Run records
 * of text, point size, colour and strikethrough, so styling compares with ==.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/AttributedString.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFundCell.h"

namespace {

class FundCellTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        // loadView yields null when the view cannot be built; the ASSERT ends SetUp before any
        // test dereferences cell.
        cell = ui::InterfaceFile::loadView<QVMFundCell>("QVMFundCell");
        ASSERT_TRUE(cell);
        // Captures this so every buy tap increments the fixture's counter, which the purchase test
        // compares before and after each tap.
        cell->buyFundBlock = [this] { ++buys; };
    }

    // A fresh model on each call keeps one case's edits from leaking into the next.
    static std::shared_ptr<QVMFundModel> fund() {
        auto f = std::make_shared<QVMFundModel>();
        f->fundName = "岚山成长混合";
        f->fundCode = "000003";
        f->fundType = "3";
        f->thisyearrate = 5.5;
        // Three decimals make the rounding visible: 12.345 is shown as "12.35%".
        f->yearrate1 = 12.345;
        f->quartzrate1 = 3;
        f->monthrate1 = 1;
        f->weekrate1 = 0.25;
        f->day7profitrate = 2.5;
        // Four decimals are shown in full when the special sort index picks this figure:
        // "1.2345元".
        f->profitrate = 1.2345;
        f->canbuy = 1;
        return f;
    }

    // The label's runs: (text, font size, colour, struck through).
    struct Run {
        std::string text;
        double size;
        std::optional<ui::Color> color;
        bool struck;
        bool operator==(const Run&) const = default;
    };
    static std::vector<Run> runs(const ui::Label& label) {
        std::vector<Run> out;
        const auto& text = label.attributedText();
        // A label without attributed text gives no runs, so later size assertions fail instead of
        // dereferencing null.
        if (!text) return out;
        for (const auto& run : text->runs())
            out.push_back({text->substring(run.range).string(),
                           run.attributes.font ? run.attributes.font->pointSize() : 0, run.attributes.color,
                           run.attributes.strikethrough});
        return out;
    }

    std::shared_ptr<QVMFundCell> cell;
    int buys = 0;
};

// Types "0" to "8" each have a label. "9", empty and "-1" give empty text. isFinance overrides the
// type, even an empty one.
TEST_F(FundCellTest, NameCodeAndTypeInWords) {
    struct Case {
        std::string type;
        bool finance;
        std::string text;
    } cases[] = {{"0", false, "股票型"}, {"1", false, "债券型"}, {"2", false, "货币型"}, {"3", false, "混合型"},
                 {"4", false, "专户型"}, {"5", false, "指数型"}, {"6", false, "QDII"},   {"7", false, "保本型"},
                 {"8", false, "ETF联接"}, {"9", false, ""},      {"", false, ""},       {"-1", false, ""},
                 {"2", true, "理财型"},  {"", true, "理财型"}};
    for (const auto& c : cases) {
        auto f = fund();
        f->fundType = c.type;
        f->isFinance = c.finance;
        cell->configWithModel(f);
        // c.finance streams as 0 or 1, so a failure shows both the type and the flag.
        EXPECT_EQ(cell->fundStatuLabel->text(), c.text) << c.type << c.finance;
    }
    // Name and code are joined with a single space.
    EXPECT_EQ(cell->fundTitleLabel->text(), "岚山成长混合 000003");
}

// Ordinary funds: index 0 to 4 choose thisyearrate, yearrate1, quartzrate1, monthrate1 and
// weekrate1 with their captions. 5 and -1 fall back to thisyearrate (5.50%) with no caption.
// Special funds: index 1 shows profitrate in yuan, and any other index shows day7profitrate 2.5 as
// "2.50%".
TEST_F(FundCellTest, TheReturnFigureFollowsTheStampedSortAndIsColouredBySign) {
    struct Case {
        bool special;
        int64_t index;
        std::string text, caption;
    } cases[] = {
        {false, 0, "5.50%", "今年以来"}, {false, 1, "12.35%", "近1年"}, {false, 2, "3.00%", "近3月"},
        {false, 3, "1.00%", "近1月"},    {false, 4, "0.25%", "近1周"},  {false, 5, "5.50%", ""},
        {false, -1, "5.50%", ""},        {true, 1, "1.2345元", "万份收益"}, {true, 0, "2.50%", "七日年化"},
        {true, -1, "2.50%", "七日年化"}, {true, 4, "2.50%", "七日年化"},
    };
    for (const auto& c : cases) {
        auto f = fund();
        f->isSpecail = c.special;
        f->profitSelectIndex = c.index;
        cell->configWithModel(f);
        EXPECT_EQ(cell->increasePercentLabel->text(), c.text) << c.special << c.index;
        EXPECT_EQ(cell->increaseDetailLabel->text(), c.caption) << c.special << c.index;
        // The last character smaller than the figure.
        auto r = runs(*cell->increasePercentLabel);
        // Each case must produce exactly two runs, the figure at 20pt and its final unit character
        // at 16pt.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].size, 20);
        EXPECT_EQ(r[1].size, 16);
        EXPECT_TRUE(r[1].text == "%" || r[1].text == "元");
    }
    // The colour follows the sign of the value itself. -0.001 takes the same colour as -3.2
    // although it rounds to almost nothing, and 0 has a third colour of its own.
    for (auto [value, color] : std::vector<std::pair<double, uint32_t>>{
             {12.345, 0xFC6368}, {-3.2, 0x27A500}, {0, 0x404D5B}, {-0.001, 0x27A500}}) {
        auto f = fund();
        f->profitSelectIndex = 1;
        f->yearrate1 = value;
        cell->configWithModel(f);
        EXPECT_EQ(cell->increasePercentLabel->textColor(), ui::Color::fromHex(color)) << value;
    }
    auto f = fund();
    f->profitSelectIndex = 1;
    f->yearrate1 = -3.2;
    cell->configWithModel(f);
    // The minus sign stays in the text and is not replaced by colour alone.
    EXPECT_EQ(cell->increasePercentLabel->text(), "-3.20%");
}

TEST_F(FundCellTest, TheFeeBesideTheStruckThroughStandardFee) {
    struct Case {
        double charge, standard;
        std::string text;
    } cases[] = {{0.0015, 0.015, "0.15% (1.5%)"}, {0, 0, "0.0% (0.0%)"}, {0.006, 0.012, "0.6% (1.2%)"},
                 {0.01, 0.0125, "1.0% (1.25%)"}};
    for (const auto& c : cases) {
        auto f = fund();
        f->chargerate = c.charge;
        f->benchmarkrates = c.standard;
        cell->configWithModel(f);
        EXPECT_EQ(cell->procedurePercentLabel->text(), c.text);
    }
    auto f = fund();
    f->chargerate = 0.0015;
    f->benchmarkrates = 0.015;
    cell->configWithModel(f);
    auto r = runs(*cell->procedurePercentLabel);
    // Three runs: the fee at 16pt, a plain separating space, and the struck standard fee at 12pt
    // in its own colour.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], (Run{"0.15%", 16, ui::Color::fromHex(0x404D5B), false}));
    EXPECT_EQ(r[1].text, " ");
    EXPECT_FALSE(r[1].struck);
    EXPECT_EQ(r[2], (Run{"(1.5%)", 12, ui::Color::fromHex(0x939597), true}));
}

TEST_F(FundCellTest, OnlyAFundOpenForPurchaseCanBeBought) {
    // The cell is put in a key, visible window before the driver taps its button.
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    window->addSubview(cell);
    // canbuy is a double; the test treats any nonzero value as open, matching open below.
    for (double canbuy : {1.0, 0.0}) {
        auto f = fund();
        f->canbuy = canbuy;
        cell->configWithModel(f);
        const bool open = canbuy != 0;
        EXPECT_EQ(cell->bugButton->titleForState(ui::ControlStateNormal).value_or(""), open ? "购买" : "暂停申购");
        EXPECT_EQ(cell->bugButton->backgroundColor(), ui::Color::fromHex(open ? 0xF56B67 : 0x9A9A9A));
        EXPECT_EQ(cell->bugButton->isEnabled(), open);
        const int before = buys;
        // A tap on a disabled button must not reach buyFundBlock, so buys changes by 0 for a
        // closed fund.
        harness::UIDriver::tap(cell->bugButton);
        EXPECT_EQ(buys - before, open ? 1 : 0) << canbuy;
    }
    // A reply without "canbuy" reads as closed.
    auto closed = QVMFundModel::fromJSON(nlohmann::json{{"fundcode", "000009"}});
    ASSERT_TRUE(closed);
    cell->configWithModel(closed);
    EXPECT_FALSE(cell->bugButton->isEnabled());
    EXPECT_EQ(cell->bugButton->layer()->cornerRadius(), 5);
    EXPECT_TRUE(cell->bugButton->clipsToBounds());
    // Clearing the root controller detaches the window's content before it is released.
    window->setRootViewController(nullptr);
}

} // namespace
