/*
 * Tests the home page's row cells and its search bar. Each cell is loaded from its interface file,
 * added to a key window, filled with a hand-built QVMHomeModel, and then checked for label text,
 * font runs, layout and tap reports. The fill step gives every cell a fresh view model and, unless
 * told not to, an action whose detail callback appends each call to details. Tests then assert the
 * count of calls and what each call carried. The builders home, product and fund give fixed texts
 * and numbers so the expectations can quote them. Screen-size tests set the main screen's size
 * before loading a cell, so the cell is built for that width.
 */
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/store/QVMNoticeModel.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/LayoutFit.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "products/home/HomeFundPartView.h"
#include "products/home/QVMAdScrollViewCell.h"
#include "products/home/QVMFNCell.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundCollectionViewCell.h"
#include "products/home/QVMFundCollectionViewPartCell.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMGreenHandView.h"
#include "products/home/QVMHomeFundCell.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeNoticeCell.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMHomeSearchView.h"
#include "products/home/QVMRecommendCell.h"
#include "products/home/QVMSMVCell.h"
#include "products/home/QVMT0Cell.h"
#include "products/home/QVMTPKCell.h"
#include "products/home/QVMWheelModel.h"
#include "shell/advert/HTADScrollView.h"
#include "shell/base/QVMScreenClasses.h"

namespace {

using nlohmann::json;
using Summary = std::shared_ptr<const json>;

// One call of a detail callback: the first value (a row, a dictionary or
// nothing), the number, whether an index path came.
struct Detail {
    // Whatever the callback got first. Tests any_cast it to Summary or BaseViewModelPtr, or check
    // that it is empty.
    std::any first;
    // The second argument after KKBaseAction::numberValue. Tests compare it with the number a tap
    // is expected to report.
    std::optional<double> n;
    // Only whether an index path came is kept, not its value.
    bool indexPath = false;
};

// The label's runs: text and font size.
struct TextRun {
    std::string text;
    double size;
    // The defaulted equality lets a whole vector of runs be compared in one EXPECT_EQ.
    bool operator==(const TextRun&) const = default;
};
// Pairs each run's substring with its font's point size, using 0 when the run has no font. A label
// holding only plain text gives an empty vector, so any expected runs fail against it.
std::vector<TextRun> runs(const ui::Label& label) {
    std::vector<TextRun> out;
    if (const auto& text = label.attributedText())
        for (const auto& run : text->runs())
            out.push_back(
                {text->substring(run.range).string(), run.attributes.font ? run.attributes.font->pointSize() : 0});
    return out;
}
// Prefers the attributed string and falls back to plain text, so checks hold whichever one a cell
// sets.
std::string shown(const ui::Label& label) {
    return label.attributedText() ? label.attributedText()->string() : label.text();
}

class HomeRowsTest : public harness::HarvestTest {
protected:
    // The window is created after the base setup and made key and visible, so the cells added to
    // it can be laid out and tapped.
    void SetUp() override {
        harness::HarvestTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Releases the window, and the cells added to it, before the base teardown, in reverse of
        // SetUp's order.
        window.reset();
        harness::HarvestTest::TearDown();
    }

    // A cell from its file, shown, with a row of the home page and a detail callback.
    template <class Cell>
    std::shared_ptr<Cell> cell(std::shared_ptr<BaseModel> model, bool withAction = true) {
        // Loaded by the class's registered name, so every Cell type needs an interface file of
        // that name.
        auto c = ui::InterfaceFile::loadView<Cell>(Cell::classInfo().name());
        EXPECT_TRUE(c);
        // Uses the main screen's current width, so a test that resizes the screen first gets a
        // cell sized for it; the height comes from the cell's own instanceCellHeight.
        c->setFrame(ui::Rect(0, 0, gfx::Screen::main()->size().width, c->instanceCellHeight()));
        window->addSubview(c);
        fill(*c, std::move(model), withAction);
        return c;
    }
    template <class Cell>
    void fill(Cell& c, std::shared_ptr<BaseModel> model, bool withAction = true) {
        // Every call builds a new view model and, with an action, a new KKBaseAction, so filling
        // again replaces both. The tap-once test fills three times to check that the cell does not
        // keep one tap handler per fill.
        c.source = std::make_shared<BaseViewModel>();
        c.source->cellClass = &Cell::classInfo();
        c.source->vcClass = &screen::QVMZOQHomeViewController();
        c.source->baseModel = model;
        // The target is the home screen's class, the same as vcClass.
        c.target = c.source->vcClass;
        if (withAction) {
            c.action = std::make_shared<KKBaseAction>();
            // Captures the fixture, so every detail call from any cell of this test lands in the
            // same details vector.
            c.action->detailBlock = [this](const std::any& first, const std::any& n,
                                           const std::optional<ui::IndexPath>& ip) {
                details.push_back({first, KKBaseAction::numberValue(n), ip.has_value()});
            };
        }
        // Lays out after updating so that frames and texts are settled before a test reads them.
        c.updateCellWithSource(model);
        c.layoutIfNeeded();
    }

    // An empty model; each test sets only the fields the cell under test reads.
    static std::shared_ptr<QVMHomeModel> home() { return std::make_shared<QVMHomeModel>(); }
    // The fixed fields give fixed expectations: investLimitTime 90 shows as a 90-day label, and
    // schedule 45 becomes a progress of 0.45.
    static std::shared_ptr<QVMHomeQueryModel> product(const std::string& interEst, const std::string& interAdd) {
        auto p = std::make_shared<QVMHomeQueryModel>();
        p->contractName = "恒岚计·企融101期";
        p->interEst = interEst;
        p->interAdd = interAdd;
        p->investLimitTime = 90;
        p->surplusMoney = "12000.00";
        p->schedule = 45;
        p->queryDesc = "稳健收益";
        return p;
    }
    // Titles derive from the code, so item k of a strip built with codes "1" to "7" shows the
    // titles for code k+1.
    static std::shared_ptr<QVMFundModel> fund(const std::string& code, double thisyearrate) {
        auto f = std::make_shared<QVMFundModel>();
        f->fundCode = code;
        f->fundName = "基金" + code;
        f->thisyearrate = thisyearrate;
        f->hottitle = "标题" + code;
        f->hotsubtitle = "副标题" + code;
        return f;
    }

    std::shared_ptr<ui::Window> window;
    // Filled by the detail callback of every action. Tests clear it between parts so that counts
    // start at zero.
    std::vector<Detail> details;
};

// The rate is split into runs: the base rate at 22 points, then "+" and the added rate at 14 only
// when the added rate is nonzero, then "%" at 12. So "0", "0.00" and "" all omit the middle run,
// while "1.5" gives three runs. The tag label hides exactly when actJb is empty, and the repayment
// label and image show only for method 2.
TEST_F(HomeRowsTest, AFixedTermRowShowsItsProduct) {
    struct Case {
        std::string interEst, interAdd, actJb;
        double repayment;
        std::vector<TextRun> rate;
    } cases[] = {
        {"8", "0", "", 1, {{"8", 22}, {"%", 12}}},
        {"7.20", "0.00", "热销", 2, {{"7.20", 22}, {"%", 12}}},
        {"8", "", "加息", 0, {{"8", 22}, {"%", 12}}},
        {"8", "1.5", "年末加息特惠", 2, {{"8", 22}, {"+1.5", 14}, {"%", 12}}},
    };
    for (const auto& c : cases) {
        auto m = home();
        m->queryModel = product(c.interEst, c.interAdd);
        m->queryModel->actJb = c.actJb;
        m->queryModel->repaymentmethod = c.repayment;
        auto row = cell<QVMTPKCell>(m);
        // interAdd is streamed so that a failure names the case.
        EXPECT_EQ(runs(*row->profitLabel), c.rate) << c.interAdd;
        EXPECT_EQ(row->queryLabel->isHidden(), c.actJb.empty());
        EXPECT_EQ(row->queryLabel->text(), c.actJb);
        EXPECT_EQ(row->payMonthLabel->isHidden(), c.repayment != 2);
        EXPECT_EQ(row->payMonthImageView->isHidden(), c.repayment != 2);
        EXPECT_EQ(row->titleLabel->text(), "恒岚计·企融101期");
        EXPECT_EQ(row->investDayLabel->text(), "90天");
        EXPECT_EQ(row->remainderLabel->text(), "12000.00元");
        EXPECT_DOUBLE_EQ(row->progressView->progress(), 0.45);
        EXPECT_EQ(row->safeLabel->text(), "稳健收益");
    }
    // Missing numbers read as 0; a missing label text empties the label.
    auto m = home();
    // A bare product with no fields set checks the defaults.
    m->queryModel = std::make_shared<QVMHomeQueryModel>();
    auto row = cell<QVMTPKCell>(m);
    EXPECT_EQ(row->investDayLabel->text(), "0天");
    EXPECT_EQ(row->safeLabel->text(), "");
    EXPECT_TRUE(row->queryLabel->isHidden());
}

// Card rates keep at least one decimal: 6 becomes "6.0%", 6.55 keeps "6.55%", and a missing rate
// becomes "0.0%". Text values are read like numbers, so "100" shows as "100.00元". A missing period
// leaves only the unit "天".
TEST_F(HomeRowsTest, CardRatesFollowTheOneDecimalRule) {
    struct Case {
        json smv;
        std::string rate, money, day;
    } cases[] = {
        {{{"interest", 6}, {"quota", 50000}, {"period", 7}}, "6.0%", "50000.00元", "7天"},
        {{{"interest", "6.5"}, {"quota", "100"}, {"period", "7"}}, "6.5%", "100.00元", "7天"},
        {{{"interest", 6.55}}, "6.55%", "0.00元", "天"},
        {json::object(), "0.0%", "0.00元", "天"},
    };
    for (const auto& c : cases) {
        auto m = home();
        m->smvDic = std::make_shared<const json>(c.smv);
        auto card = cell<QVMSMVCell>(m);
        EXPECT_EQ(shown(*card->profitLabel), c.rate) << c.smv.dump();
        EXPECT_EQ(card->moneyLabel->text(), c.money);
        EXPECT_EQ(card->dayLabel->text(), c.day);
        EXPECT_EQ(card->smvLabel->text(), "周汐计");
        const auto r = runs(*card->profitLabel);
        // The rate label always has exactly two runs: the number at 20 points and "%" at 16.
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].size, 20);
        EXPECT_EQ(r[1], (TextRun{"%", 16}));
    }
    // The new users' card shows the total of the two rates.
    auto m = home();
    // The left card adds interestStr and interestaddStr: 8 + 2 shows "10.0%". The right card shows
    // the smvDic rate 4.5 as "4.5%".
    m->queryDic = std::make_shared<const json>(
        json{{"contractname", "恒岚计·新手专享1期"}, {"period", 30}, {"interestStr", "8"}, {"interestaddStr", "2"}});
    m->smvDic = std::make_shared<const json>(json{{"assetname", "周汐计·七日盈"}, {"interest", 4.5}, {"period", 7}});
    auto row = cell<QVMRecommendCell>(m);
    EXPECT_EQ(shown(*row->leftView->profitLabel), "10.0%");
    EXPECT_EQ(row->leftView->greenHandLabel->text(), "新手专享");
    EXPECT_EQ(row->leftView->dayLabel->text(), "30天");
    EXPECT_EQ(shown(*row->rightView->profitLabel), "4.5%");
    EXPECT_EQ(row->rightView->titleLabel->text(), "周汐计·七日盈");
}

TEST_F(HomeRowsTest, ACardTapReportsOnceHoweverOftenTheCardWasFilled) {
    auto m = home();
    m->smvDic = std::make_shared<const json>(json{{"interest", 4.5}});
    m->queryDic = std::make_shared<const json>(json{{"encryptId", "x"}});
    auto smv = cell<QVMSMVCell>(m);
    // Two more fills after the one inside cell(); a single tap must still give one report, not
    // three.
    for (int i = 0; i < 3; ++i) fill(*smv, m);
    ASSERT_TRUE(harness::UIDriver::tap(smv->moneyLabel));
    ASSERT_EQ(details.size(), 1u);
    // The card's tap reports no first value, the number 2 and no index path.
    EXPECT_FALSE(details[0].first.has_value());
    EXPECT_EQ(details[0].n, 2);
    EXPECT_FALSE(details[0].indexPath);

    details.clear();
    auto row = cell<QVMRecommendCell>(m);
    for (int i = 0; i < 3; ++i) fill(*row, m);
    ASSERT_TRUE(harness::UIDriver::tap(row->leftView->titleLabel));
    ASSERT_TRUE(harness::UIDriver::tap(row->rightView->titleLabel));
    ASSERT_EQ(details.size(), 2u);
    // The left card reports the queryDic summary with 1, and the right card the smvDic summary
    // with 2; the compared values are the JSON contents, not the pointers.
    EXPECT_EQ(*std::any_cast<Summary>(details[0].first), *m->queryDic);
    EXPECT_EQ(details[0].n, 1);
    EXPECT_EQ(*std::any_cast<Summary>(details[1].first), *m->smvDic);
    EXPECT_EQ(details[1].n, 2);

    // Without a detail callback a tap does nothing.
    details.clear();
    // With no action attached, the tap's result is not asserted, only that nothing is recorded.
    auto quiet = cell<QVMSMVCell>(m, false);
    harness::UIDriver::tap(quiet->moneyLabel);
    EXPECT_TRUE(details.empty());
}

// Seven funds give seven items. Returns take one colour below zero, another at zero and a third
// above zero; the texts keep one decimal at least, so 0.0 shows "0.0%" and 12.34 shows "12.34%".
TEST_F(HomeRowsTest, TheFundStripColoursReturnsBySignAndReportsTheItem) {
    auto m = home();
    for (auto [code, rate] :
         {std::pair{"1", -3.2}, {"2", 0.0}, {"3", 12.34}, {"4", 5.0}, {"5", 1.0}, {"6", 2.0}, {"7", 3.0}})
        m->fundList.push_back(fund(code, rate));
    auto strip = cell<QVMFundCollectionViewCell>(m);
    auto& items = *strip->collectionView();
    items.layoutIfNeeded();
    ASSERT_EQ(items.numberOfItemsInSection(0), 7);
    // Freely sideways, the last item followed by a 10-point gap.
    EXPECT_FALSE(items.isPagingEnabled());
    // The content width ends 10 points past the last item, matching the 10-point left inset of the
    // first item.
    EXPECT_DOUBLE_EQ(items.contentSize().width, items.frameForItemAtIndexPath({0, 6}).maxX() + 10);
    EXPECT_EQ(items.frameForItemAtIndexPath({0, 0}).x(), 10);
    EXPECT_EQ(items.frameForItemAtIndexPath({0, 0}).width(), 160);
    EXPECT_EQ(items.frameForItemAtIndexPath({0, 0}).height(), 164);
    struct Case {
        int item;
        std::string text;
        uint32_t color;
    } cases[] = {{0, "-3.2%", 0x27A500}, {1, "0.0%", 0x404D5B}, {2, "12.34%", 0xFC6368}};
    for (const auto& c : cases) {
        // The cell comes back as the base type; the cast fails the case if it is not a part cell.
        auto part = std::dynamic_pointer_cast<QVMFundCollectionViewPartCell>(items.cellForItemAtIndexPath({0, c.item}));
        ASSERT_TRUE(part);
        EXPECT_EQ(shown(*part->profitLabel), c.text);
        EXPECT_EQ(part->profitLabel->textColor(), ui::Color::fromHex(c.color)) << c.text;
        EXPECT_EQ(part->profitDescribeLabel->text(), "今年以来涨幅");
        EXPECT_EQ(part->countLabel->text(), "标题" + std::to_string(c.item + 1));
        EXPECT_EQ(part->performanceLabel->text(), "副标题" + std::to_string(c.item + 1));
    }
    // Selecting item 2 reports the strip's own view model with the number 2, the item's index.
    items.userSelectItem({0, 2});
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(std::any_cast<BaseViewModelPtr>(details[0].first), strip->source);
    EXPECT_EQ(details[0].n, 2);
}

// Widths below 375 shrink the box from 153×80 to 120 wide, keeping the ratio: 120 × 80 / 153 =
// 62.745098, checked to 1e-6.
TEST_F(HomeRowsTest, TheT0BoxIsSmallerOnNarrowScreens) {
    struct Case {
        double width, boxWidth, boxHeight;
    } cases[] = {{320, 120, 62.745098}, {360, 120, 62.745098}, {375, 153, 80}, {414, 153, 80}};
    for (const auto& c : cases) {
        // The size is set before the cell is loaded, so the constraints are computed for it.
        gfx::Screen::main()->setSize({c.width, 667}, 2);
        auto row = cell<QVMT0Cell>(nullptr);
        EXPECT_EQ(row->btitle->text(), "T+0优选基金");
        EXPECT_EQ(row->stitle->text(), "7x24小时随时取现，最快一秒到账");
        EXPECT_EQ(row->widthConstraint->constant(), c.boxWidth) << c.width;
        EXPECT_NEAR(row->heightConstraint->constant(), c.boxHeight, 1e-6) << c.width;
        // The frame check confirms that the width constraint took effect after layout.
        EXPECT_NEAR(row->boxView->frame().width(), c.boxWidth, 1e-6) << c.width;
    }
}

// For each width, the titles must end at least 10 points inside the card's right edge, with a 1e-9
// allowance, and stay at least 59 points wide. LayoutFit must then describe no problem in the
// recommend row or the T0 row.
TEST_F(HomeRowsTest, CardTitlesAndTheT0LineAreWholeOnEveryScreen) {
    auto m = home();
    m->queryDic = std::make_shared<const json>(
        json{{"contractname", "恒岚计·新手专享1期"}, {"period", 30}, {"interestStr", "8"}, {"interestaddStr", "2"}});
    m->smvDic = std::make_shared<const json>(json{{"assetname", "周汐计·七日盈"}, {"interest", 4.5}, {"period", 7}});
    // The row is rebuilt for each width after the screen is resized.
    for (double width : {320.0, 375.0, 414.0}) {
        SCOPED_TRACE(width);
        gfx::Screen::main()->setSize({width, 667}, 2);
        auto row = cell<QVMRecommendCell>(m);
        row->layoutIfNeeded();
        for (const auto& card : {row->leftView, row->rightView}) {
            card->layoutIfNeeded();
            // The title spans the card less its margins, beside the tag where it fits.
            EXPECT_LE(card->titleLabel->frame().maxX(), card->bounds().width() - 10 + 1e-9);
            EXPECT_GE(card->titleLabel->frame().width(), 59);
        }
        EXPECT_EQ(harness::LayoutFit::describe(harness::LayoutFit::check(row)), "");
        auto t0 = cell<QVMT0Cell>(nullptr);
        t0->layoutIfNeeded();
        EXPECT_EQ(harness::LayoutFit::describe(harness::LayoutFit::check(t0)), "");
    }
}

// The banner with an empty address is left out of the images, so only two pictures show.
TEST_F(HomeRowsTest, TheBannerShowsUsableAddressesAndReportsTheirBanner) {
    auto m = home();
    for (const char* url : {"https://127.0.0.1:1/a.jpg", "", "https://127.0.0.1:1/c.jpg"}) {
        auto banner = std::make_shared<QVMWheelModel>();
        banner->picUrl = url;
        m->wheelArray.push_back(banner);
    }
    auto row = cell<QVMAdScrollViewCell>(m);
    auto& carousel = *row->adScrollView();
    EXPECT_EQ(carousel.images, (std::vector<std::string>{"https://127.0.0.1:1/a.jpg", "https://127.0.0.1:1/c.jpg"}));
    // The second picture is the third banner.
    carousel.scrollView->setContentOffset({2 * carousel.bounds().width(), 0});
    ASSERT_TRUE(harness::UIDriver::tap(carousel.pages()[2]));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].n, 2);
    EXPECT_EQ(std::any_cast<BaseViewModelPtr>(details[0].first), row->source);

    // No usable address: the two local pictures, each reporting itself.
    details.clear();
    auto empty = home();
    empty->wheelArray.push_back(std::make_shared<QVMWheelModel>());
    // The same cell is refilled with a model whose only banner has no address, so the two local
    // image names replace the addresses.
    fill(*row, empty);
    EXPECT_EQ(carousel.images, (std::vector<std::string>{"banner_01", "banner_02"}));
    carousel.scrollView->setContentOffset({2 * carousel.bounds().width(), 0});
    // The end-of-scroll notice is sent by hand after moving the offset. A tap on the whole
    // carousel then reports 1.
    carousel.scrollViewDidEndDecelerating(*carousel.scrollView);
    ASSERT_TRUE(harness::UIDriver::tap(row->adScrollView()));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].n, 1);
    // The row height is a fixed class value, not taken from the cell.
    EXPECT_DOUBLE_EQ(QVMAdScrollViewCell::cellHeight(), 194);
}

// Untitled notices are dropped, so the ticker holds two titles and its item 1 is the third notice.
TEST_F(HomeRowsTest, TheTickerSkipsUntitledNoticesAndReportsTheNotice) {
    auto m = home();
    for (const char* title : {"第一条", "", "第三条"}) {
        auto n = std::make_shared<QVMNoticeModel>();
        n->adsTitle = title;
        m->adsArray.push_back(n);
    }
    auto row = cell<QVMHomeNoticeCell>(m);
    long ticked = -1;
    // Records the ticker's own index, kept apart from the detail callback.
    row->didSelectBlock = [&](long index) { ticked = index; };
    EXPECT_EQ(row->adsArray, (std::vector<std::string>{"第一条", "第三条"}));
    auto item = std::dynamic_pointer_cast<ui::Label>(row->viewForItemAtIndex(*row->verticalBanner, 1));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "第三条");
    EXPECT_EQ(item->font().pointSize(), 14);
    EXPECT_EQ(item->textColor(), ui::Color::fromHex(0x404D5B));
    // Selecting index 1 passes 1 to didSelectBlock but reports 2 through the detail callback.
    row->didSelectIndex(*row->verticalBanner, 1);
    EXPECT_EQ(ticked, 1);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].n, 2);
}

// There are four slots, one each for the kinds tpk, jijin and zn, and one for h5. The entry at
// position k fills slot k only when its type is that slot's kind or h5; otherwise the slot keeps
// its default title. So four zn entries fill only the third slot. A fifth entry is ignored, and
// with only three entries the fourth slot keeps its default.
TEST_F(HomeRowsTest, EntrySlotsTakeOnlyTheirOwnKindOrH5) {
    // Each title and description carries its kind, so the expected titles show which entry landed
    // in each slot.
    auto entries = [](std::vector<const char*> kinds) {
        auto m = std::make_shared<QVMHomeModel>();
        for (const char* kind : kinds) {
            auto e = std::make_shared<QVMFNDetailModel>();
            e->type = kind;
            e->iconName = std::string("名") + kind;
            e->desc = std::string("述") + kind;
            m->fnDetailArray.push_back(e);
        }
        return m;
    };
    struct Case {
        std::vector<const char*> kinds;
        std::vector<std::string> titles;
    } cases[] = {
        {{"tpk", "jijin", "zn", "h5"}, {"名tpk", "名jijin", "名zn", "名h5"}},
        {{"jijin", "tpk", "zn", "h5"}, {"恒岚计", "基金", "名zn", "名h5"}},
        {{"h5", "h5", "h5", "h5", "tpk"}, {"名h5", "名h5", "名h5", "名h5"}},
        {{"tpk", "jijin", "zn"}, {"恒岚计", "基金", "智能投顾", "投资课堂"}},
        {{"zn", "zn", "zn", "zn"}, {"恒岚计", "基金", "名zn", "投资课堂"}},
    };
    for (const auto& c : cases) {
        auto row = cell<QVMFNCell>(entries(c.kinds));
        EXPECT_EQ((std::vector<std::string>{row->oneLabel->text(), row->twoLabel->text(), row->threeLabel->text(),
                                            row->fourLabel->text()}),
                  c.titles);
    }
    auto row = cell<QVMFNCell>(entries({"tpk", "jijin", "zn", "h5"}));
    EXPECT_EQ(row->oneDescLabel->text(), "述tpk");
    // The first icon shows a local image while no icon has loaded, and the fourth shows none.
    EXPECT_EQ(row->tpk->image()->name(), "henglanjifn"); // until the icon arrives
    EXPECT_FALSE(row->kestu->image());
    details.clear();
    // Taps on the four icons in order must report 1 to 4.
    for (const auto& icon : {row->tpk, row->jijin, row->fjq, row->kestu}) ASSERT_TRUE(harness::UIDriver::tap(icon));
    ASSERT_EQ(details.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(details[static_cast<size_t>(k)].n, k + 1);
}

// The bar starts clear, with the light icons. changingWhiteStyle sets the background alpha to the
// ratio, capped at 0.7, so 0.9 and 1.05 both give 0.7, and the icons stay unchanged.
// changeBlackStyle sets alpha 0.9, the dark icons, the field background and the placeholder
// colour.
TEST_F(HomeRowsTest, TheSearchBarHasThreeLooksAndOnlyOpensSearch) {
    auto bar = ui::InterfaceFile::loadView<QVMHomeSearchView>(QVMHomeSearchView::kInterfaceFile);
    ASSERT_TRUE(bar);
    window->addSubview(bar);
    auto look = [&] {
        // A missing left view counts as an empty name, so a lost icon fails the comparison.
        auto icon = std::dynamic_pointer_cast<ui::ImageView>(bar->searchField->leftView());
        return std::vector<std::string>{icon ? icon->image()->name() : "", bar->scanBtn->currentImage()->name(),
                                        bar->messageBtn->currentImage()->name()};
    };
    EXPECT_EQ(bar->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(look(), (std::vector<std::string>{"searchiconfn", "scanfn", "messagefn"}));
    struct Case {
        double ratio, alpha;
    } cases[] = {{0, 0}, {0.5, 0.5}, {0.7, 0.7}, {0.9, 0.7}, {1.05, 0.7}};
    for (const auto& c : cases) {
        bar->changingWhiteStyle(c.ratio);
        EXPECT_NEAR(bar->backgroundColor()->alpha(), c.alpha, 1e-9) << c.ratio;
        EXPECT_EQ(look()[0], "searchiconfn");
    }
    bar->changeBlackStyle();
    EXPECT_NEAR(bar->backgroundColor()->alpha(), 0.9, 1e-9);
    EXPECT_EQ(look(), (std::vector<std::string>{"searchiconoverfn", "scanoverfn", "messageoverfn"}));
    EXPECT_EQ(bar->searchField->backgroundColor(), ui::Color::fromHex(0xE2E2E2).withAlpha(0.7));
    const auto& placeholder = bar->searchField->attributedPlaceholder();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->runs().front().attributes.color, ui::Color::fromHex(0xA5A5A5));

    // Separate counters show that each tap reaches only its own block.
    int touched = 0, messages = 0, scans = 0;
    bar->touchFieldBlock = [&] { ++touched; };
    bar->messageClickBlock = [&] { ++messages; };
    bar->scanClickBlock = [&] { ++scans; };
    // Tapping the field only calls touchFieldBlock.
    ASSERT_TRUE(harness::UIDriver::tap(bar->searchField));
    EXPECT_EQ(touched, 1);
    EXPECT_FALSE(bar->searchField->isFirstResponder()); // the keyboard never stays
    // The message picture lies under the larger target that takes the tap;
    // a tap meant for the picture alone touches nothing.
    EXPECT_FALSE(harness::UIDriver::tap(bar->messageBtn));
    EXPECT_EQ(messages, 0);
    EXPECT_TRUE(harness::UIDriver::tapOrCoveringButton(bar->messageBtn));
    // The scan button is hit directly. messages is already 1 from the covering target, so the
    // message count does not rise with the scan tap.
    ASSERT_TRUE(harness::UIDriver::tap(bar->scanBtn));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(scans, 1);
}

// The row has four views. Five funds are passed in, and only four are shown. The rate keeps two
// decimals: 3.456 shows "3.46%".
TEST_F(HomeRowsTest, TheFourFundRowThatNoScreenShows) {
    auto row = ui::InterfaceFile::loadView<QVMHomeFundCell>("QVMHomeFundCell");
    ASSERT_TRUE(row);
    window->addSubview(row);
    ASSERT_EQ(row->viewArray.size(), 4u);
    auto up = fund("1", 3.456);
    up->yearrate1 = 2;
    auto down = fund("2", 3.0);
    down->yearrate1 = -1; // the one-year return decides the colour
    std::vector<int32_t> touched;
    row->touchView = [&](int32_t i) { touched.push_back(i); };
    row->configWithModelArray({up, down, fund("3", 1), fund("4", 1), fund("5", 1)});
    EXPECT_EQ(shown(*row->oneView->midLabel), "3.46%");
    // The colour follows yearrate1's sign, 2 above zero and -1 below, though both this-year rates
    // are positive.
    EXPECT_EQ(row->oneView->midLabel->textColor(), ui::Color::fromHex(0xFC6368));
    EXPECT_EQ(row->twoView->midLabel->textColor(), ui::Color::fromHex(0x27A500));
    EXPECT_EQ(row->twoView->bottomLabel->text(), "今年以来涨幅");
    // Tapping the third view passes its zero-based index 2 to touchView.
    ASSERT_TRUE(harness::UIDriver::tap(row->threeView));
    EXPECT_EQ(touched, (std::vector<int32_t>{2}));
}

} // namespace
