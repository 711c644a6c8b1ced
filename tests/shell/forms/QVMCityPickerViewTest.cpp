/*
 * Tests QVMCityPickerView, a two-column province and city picker shown over a host view. The left
 * column lists provinces and the right one lists the cities of the selected province. OK passes
 * the province name and the chosen city's value to a block, then fades the picker out. The fixture
 * routes log lines into logs to check the logged selection and records every pick. The cases cover
 * linked columns, empty provinces and lists, layout and colours, each way of dismissing, and that
 * owners do not keep the picker alive.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/widgets/QVMCityPickerView.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace {

using Pick = std::pair<std::optional<std::string>, std::optional<std::string>>;

// Pairs (name, cities) with (name + "value", values); a city's value is the entry at the same
// index in values.
QVMCityPickerView::Province province(const std::string& name, std::vector<std::string> cities,
                                     std::vector<std::string> values) {
    return {{name, std::move(cities)}, {name + "value", std::move(values)}};
}

class CityPickerViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        host = ui::View::create(ui::Rect(0, 0, 375, 603));
        window->addSubview(host);
        // Every log line is captured here; TearDown clears the sink so no later test writes into a
        // freed fixture.
        fnd::Log::setSink([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override {
        fnd::Log::setSink({});
        HarvestTest::TearDown();
    }
    // Always two columns. With withBlock false the block stays empty, which is the no-callback
    // case; the picker is shown in host at once.
    std::shared_ptr<QVMCityPickerView> make(QVMCityPickerView::ProvinceList list, bool withBlock = true) {
        QVMCityPickerView::PickerBlock block;
        if (withBlock)
            block = [this](const std::optional<std::string>& p, const std::optional<std::string>& v) {
                picks.emplace_back(p, v);
            };
        auto picker = QVMCityPickerView::initWithNumOfList(2, std::move(list), block);
        picker->showInView(host);
        return picker;
    }
    static QVMCityPickerView::ProvinceList regions() {
        return {
            province("广东", {"广州", "深圳", "珠海"}, {"440100", "440300", "440400"}),
            province("浙江", {"杭州", "宁波"}, {"330100", "330200"}),
            province("江西", {"南昌"}, {"360100"}),
            province("西藏", {}, {}),
        };
    }

    std::shared_ptr<ui::Window> window;
    ui::ViewPtr host;
    std::vector<Pick> picks;
    std::vector<std::string> logs;
};

TEST_F(CityPickerViewTest, LinkedColumnsPassTheCityValueOn) {
    auto picker = make(regions());
    auto wheel = picker->pickerView();
    EXPECT_EQ(picker->provinceArray(), (std::vector<std::string>{"广东", "浙江", "江西", "西藏"}));
    EXPECT_EQ(wheel->numberOfComponents(), 2);
    EXPECT_EQ(wheel->titleForRow(1, 1), "深圳");

    // The value at the picked city's place in that province.
    wheel->userSelectRow(1, 1);
    EXPECT_EQ(logs.back(), "province=广东,city=深圳");
    // A province change keeps the city row where the new list has it...
    wheel->userSelectRow(1, 0);
    EXPECT_EQ(picker->cityArray(), (std::vector<std::string>{"杭州", "宁波"}));
    // Zhejiang has two cities, so city row 1 is kept.
    EXPECT_EQ(wheel->selectedRowInComponent(1), 1);
    EXPECT_EQ(logs.back(), "province=浙江,city=宁波");
    // ...and moves it to the last city where it does not.
    wheel->userSelectRow(2, 0);
    // Jiangxi has one city, so row 1 moves to row 0, its last.
    EXPECT_EQ(wheel->selectedRowInComponent(1), 0);
    EXPECT_EQ(logs.back(), "province=江西,city=南昌");

    wheel->userSelectRow(1, 0);
    wheel->userSelectRow(1, 1);
    ui::TouchSequence::tapView(picker->okBtn());
    // The pick carries Zhejiang's name and the value at city index 1, 330200.
    EXPECT_EQ(picks, (std::vector<Pick>{{"浙江", "330200"}}));
    // OK hides the picker: faded over 0.3 s, then gone from the host.
    EXPECT_EQ(picker->alpha(), 0);
    EXPECT_EQ(picker->superview(), host);
    runFor(0.3);
    EXPECT_FALSE(picker->superview());
}

TEST_F(CityPickerViewTest, ProvinceWithoutCitiesOrNoProvincesGivesNothing) {
    auto picker = make(regions());
    picker->pickerView()->userSelectRow(3, 0);
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(1), ui::PickerView::kNoRow);
    // A missing city is logged as "(null)" and reported as nullopt.
    EXPECT_EQ(logs.back(), "province=西藏,city=(null)");
    picker->okBtnClick();
    EXPECT_EQ(picks, (std::vector<Pick>{{"西藏", std::nullopt}}));

    // An empty list: both columns empty; OK reports nothing and hides.
    picks.clear();
    auto empty = make({});
    EXPECT_EQ(empty->pickerView()->numberOfRowsInComponent(0), 0);
    EXPECT_EQ(empty->pickerView()->numberOfRowsInComponent(1), 0);
    empty->okBtnClick();
    // An empty list reports nullopt for both the province and the city.
    EXPECT_EQ(picks, (std::vector<Pick>{{std::nullopt, std::nullopt}}));
    runFor(0.3);
    EXPECT_FALSE(empty->superview());

    // Without a callback OK does nothing and the picker stays.
    auto silent = make(regions(), false);
    silent->okBtnClick();
    runFor(1);
    // Without a block OK does nothing at all: no fade, no removal.
    EXPECT_EQ(silent->superview(), host);
    EXPECT_EQ(silent->alpha(), 1);
}

TEST_F(CityPickerViewTest, PanelSlidesUpOverTheDimmedHost) {
    auto picker = make(regions());
    EXPECT_EQ(picker->frame(), ui::Rect(0, 0, 375, 603));
    EXPECT_EQ(picker->dimmingView()->frame(), ui::Rect(0, 0, 375, 603));
    EXPECT_EQ(picker->dimmingView()->backgroundColor(), ui::Color::blackColor().withAlpha(0.5));
    // The wheel takes 40% of the host height, 603 × 0.4 = 241.2, with a 40-high button bar just
    // above it; the fraction is why expectNear is used.
    double wheelHeight = 603 * 0.4;
    expectNear(picker->pickerView()->frame(), ui::Rect(0, 603 - wheelHeight, 375, wheelHeight));
    expectNear(picker->choiceView()->frame(), ui::Rect(0, 603 - wheelHeight - 40, 375, 40));
    EXPECT_EQ(picker->pickerView()->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    EXPECT_EQ(picker->cancelBtn()->currentTitle(), "取消");
    EXPECT_EQ(picker->cancelBtn()->frame().x(), 15);
    EXPECT_EQ(picker->cancelBtn()->layer()->borderColor(), ext::colorWithHEX(0x939597));
    EXPECT_EQ(picker->okBtn()->currentTitle(), "确定");
    EXPECT_EQ(picker->okBtn()->frame().maxX(), 375 - 15);
    EXPECT_EQ(picker->okBtn()->backgroundColor(), ui::Color::redColor());
    // The buttons are centred in the 40-high bar.
    EXPECT_EQ(picker->cancelBtn()->frame().midY(), 20);

    // A swipe on the dimming does nothing; a tap hides.
    ui::TouchSequence swipe(window);
    ASSERT_TRUE(swipe.begin({100, 100}));
    swipe.move({100, 160});
    swipe.end();
    // After the swipe and half a second the picker is still shown.
    runFor(0.5);
    EXPECT_EQ(picker->superview(), host);
    // The point (100, 100) lies on the dimming above the panel, which starts near y 321.8.
    ui::TouchSequence::tap(window, {100, 100});
    runFor(0.3);
    EXPECT_FALSE(picker->superview());
    EXPECT_TRUE(picks.empty());
    // Hiding again is harmless.
    picker->hidePickerView();

    auto cancelled = make(regions());
    ui::TouchSequence::tapView(cancelled->cancelBtn());
    runFor(0.3);
    EXPECT_FALSE(cancelled->superview());
    EXPECT_TRUE(picks.empty());
}

// Once OK's fade finishes and the local owner is gone, nothing keeps the picker alive.
TEST_F(CityPickerViewTest, OwnersKeepNoPickerAlive) {
    std::weak_ptr<QVMCityPickerView> weak;
    {
        auto picker = make(regions());
        weak = picker;
        picker->okBtnClick();
    }
    runFor(0.3);
    EXPECT_TRUE(weak.expired());
}

} // namespace
