/*
 * Tests the drop-down filter bar: a row of section titles that each open a table list of that
 * section's items, with a dimming view behind the list. Menus acts as both data source and
 * delegate. It answers section counts, rows, items and titles from its vectors, records each
 * picked index path and counts item requests. The fixture builds a 375-wide window, a host view 64
 * points down holding a content view, and the 42-point bar on top, then wires the bar to Menus.
 * Each test drives the bar through taps, programmatic selection and reloads, and checks titles,
 * colours, frames, subview order and selection state.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/widgets/QVMDropDownView.h"

namespace {

// Sections of item titles; the section title is the section's name.
struct Menus : QVMDropDownViewDataSource, QVMDropDownViewDelegate {
    // Section titles by section; numberOfSections counts these while rows come from items, so both
    // vectors must stay the same length.
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> items;
    // Every index path passed to didSelectRowAtIndexPath, in call order; it stays empty when a
    // list closes without a choice.
    std::vector<ui::IndexPath> picked;
    // When false, titleForSection answers nullopt, which the bar shows as an empty title.
    bool answersTitles = true;
    // Counts itemForRowAtIndexPath calls, so a test can check how many items a reload asked for.
    int itemAsks = 0;

    int numberOfSections(QVMDropDownView&) override { return int(titles.size()); }
    // Indexes items without a bounds check, so the bar may only ask for sections below
    // numberOfSections.
    int numberOfRowsInSection(QVMDropDownView&, int s) override { return int(items[size_t(s)].size()); }
    QVMDropDownItemPtr itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& ip) override {
        ++itemAsks;
        return QVMDropDownItem::initWithTitle(items[size_t(ip.section)][size_t(ip.row)]);
    }
    std::optional<std::string> titleForSection(QVMDropDownView&, int s) override {
        if (!answersTitles) return std::nullopt;
        return titles[size_t(s)];
    }
    void didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& ip) override { picked.push_back(ip); }
};

class DropDownViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        host = ui::View::create(ui::Rect(0, 64, 375, 603));
        window->addSubview(host);
        // Content is added before the bar, so the bar starts as host's top subview and tests can
        // check where the dimming lands between them.
        content = ui::View::create(ui::Rect(0, 0, 375, 603));
        host->addSubview(content);
        bar = QVMDropDownView::initWithFrame(ui::Rect(0, 0, 375, 42));
        host->addSubview(bar);
        menus = std::make_shared<Menus>();
        menus->titles = {"期限", "收益", "状态", "排序"};
        menus->items = {{"全部", "30天以内", "30-90天"}, {"全部", "4%以下", "4%-6%", "6%以上"}, {"全部", "在售"}, {"默认"}};
        bar->setDelegate(menus);
        bar->setDatasource(menus);
    }
    // A finger tap on the title of a section.
    void tapTitle(int section) {
        // Indexes sectionViews without a bounds check, so section must be below the bar's current
        // section count.
        auto v = bar->sectionViews()[size_t(section)];
        ui::TouchSequence::tapView(v);
    }
    std::vector<std::string> barTitles() const {
        std::vector<std::string> out;
        // One entry per section view, in bar order.
        for (auto& v : bar->sectionViews()) out.push_back(v->titleLabel()->text());
        return out;
    }
    // What the open list shows, row by row.
    std::vector<std::string> listTexts() {
        std::vector<std::string> out;
        auto table = bar->tableView();
        // Builds each row through the table's data source rather than reading visible cells, so
        // rows off screen are listed too; a row drawn red, the selected one, gets a trailing "*".
        for (int r = 0; r < table->numberOfRowsInSection(0); ++r) {
            auto cell = table->dataSource()->cellForRowAtIndexPath(*table, {0, r});
            bool red = cell->textLabel()->textColor() == ui::Color::redColor();
            out.push_back(cell->textLabel()->text() + (red ? "*" : ""));
        }
        return out;
    }
    size_t indexIn(const ui::ViewPtr& v) const {
        auto& subs = host->subviews();
        // Returns subviews().size() when v is not a subview of host.
        return size_t(std::find(subs.begin(), subs.end(), v) - subs.begin());
    }

    std::shared_ptr<ui::Window> window;
    ui::ViewPtr host, content;
    std::shared_ptr<QVMDropDownView> bar;
    std::shared_ptr<Menus> menus;
};

TEST_F(DropDownViewTest, BarShowsOneTitlePerSectionSideBySide) {
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"期限", "收益", "状态", "排序"}));
    ASSERT_EQ(bar->sectionViews().size(), 4u);
    for (size_t s = 0; s < 4; ++s) {
        // 375 / 4 = 93.75, so section s starts at x = 93.75·s; for example, section 2 spans 187.5
        // to 281.25.
        EXPECT_EQ(bar->sectionViews()[s]->frame(), ui::Rect(93.75 * double(s), 0, 93.75, 42));
        EXPECT_EQ(bar->sectionViews()[s]->titleLabel()->textColor(), ui::Color::blackColor());
        EXPECT_EQ(bar->selectedRowInSection(int(s)), -1);
    }
    // The bottom line stays the bar's last subview, above the section views.
    EXPECT_EQ(bar->subviews().back(), bar->bottomLine());
    // -1 means no section has been opened yet.
    EXPECT_EQ(bar->selectedSection(), -1);
    EXPECT_FALSE(bar->isOpen());

    // A data source that does not answer titles gives empty titles.
    menus->answersTitles = false;
    bar->reloadData();
    EXPECT_EQ(barTitles(), (std::vector<std::string>(4, "")));

    // No sections: no titles, and taps do nothing.
    menus->titles.clear();
    menus->items.clear();
    bar->reloadData();
    EXPECT_TRUE(bar->sectionViews().empty());
    // (100, 80) in the window is 16 points down in host, inside the bar's 42-point height, where a
    // title would be.
    ui::TouchSequence::tap(window, {100, 80});
    EXPECT_FALSE(bar->isOpen());
    // With nothing opened, the dimming view was never attached.
    EXPECT_FALSE(bar->backgroundView()->superview());
}

TEST_F(DropDownViewTest, OpeningAndClosingTheLists) {
    tapTitle(1);
    EXPECT_TRUE(bar->isOpen());
    EXPECT_EQ(bar->selectedSection(), 1);
    auto table = bar->tableView();
    auto dimming = bar->backgroundView();
    // Above the rest: bar, list, dimming.
    EXPECT_EQ(host->subviews().back(), bar);
    EXPECT_EQ(indexIn(table), host->subviews().size() - 2);
    EXPECT_EQ(indexIn(dimming), host->subviews().size() - 3);
    EXPECT_GT(indexIn(dimming), indexIn(content));
    // The list sits just under the 42-point bar; 4 items × 37-point rows = 148 points tall.
    EXPECT_EQ(table->frame(), ui::Rect(0, 42, 375, 4 * 37));
    // The dimming covers the whole main screen, not only host.
    EXPECT_EQ(dimming->frame(), gfx::Screen::main()->bounds());
    EXPECT_EQ(bar->sectionViews()[1]->titleLabel()->textColor(), ui::Color::redColor());
    EXPECT_TRUE(bar->sectionViews()[1]->isTriangleUpward());
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"全部", "4%以下", "4%-6%", "6%以上"}));

    // Another title: that list at once, the dimming stays.
    tapTitle(0);
    EXPECT_EQ(bar->selectedSection(), 0);
    // Section 0 has 3 items, so the list shrinks to 3 × 37 = 111 points.
    EXPECT_EQ(table->frame().height(), 3 * 37);
    EXPECT_EQ(dimming->superview(), host);
    EXPECT_EQ(bar->sectionViews()[1]->titleLabel()->textColor(), ui::Color::blackColor());
    EXPECT_FALSE(bar->sectionViews()[1]->isTriangleUpward());

    // The same title: dimming gone at once, the list folds in 0.2 s.
    tapTitle(0);
    EXPECT_FALSE(bar->isOpen());
    // Closing has two steps: the dimming leaves at once, while the list collapses to height 0 and
    // stays in host until the 0.2 s animation ends.
    EXPECT_FALSE(dimming->superview());
    EXPECT_EQ(table->superview(), host);
    EXPECT_EQ(table->frame().height(), 0);
    runFor(0.2);
    EXPECT_FALSE(table->superview());
    EXPECT_EQ(bar->selectedSection(), 0);  // never back to -1

    // A tap on the dimming closes without a choice.
    tapTitle(2);
    // (200, 500) in the window is y 436 in host, below the bar and the 2-row list ending at 42 +
    // 74 = 116, so the tap lands on the dimming.
    ui::TouchSequence::tap(window, {200, 500});
    EXPECT_FALSE(bar->isOpen());
    EXPECT_FALSE(dimming->superview());
    runFor(0.2);
    EXPECT_FALSE(table->superview());
    EXPECT_TRUE(menus->picked.empty());

    // Closing and at once opening again keeps the new list.
    tapTitle(2);
    tapTitle(2);
    tapTitle(2);
    runFor(0.5);
    EXPECT_TRUE(bar->isOpen());
    EXPECT_EQ(table->superview(), host);

    // closeMenuView: no animation, dimming removed.
    bar->closeMenuView();
    EXPECT_FALSE(table->superview());
    EXPECT_FALSE(dimming->superview());
}

TEST_F(DropDownViewTest, ListHeightIsItemsTimesRowHeightUpToTheScreensBottom) {
    auto small = ui::View::create(ui::Rect(0, 0, 320, 480));
    window->addSubview(small);
    // A second bar in a 320×480 view, 10 points down, given only a data source and no delegate.
    auto other = QVMDropDownView::initWithFrame(ui::Rect(0, 10, 320, 42));
    small->addSubview(other);
    menus->items[1] = std::vector<std::string>(3, "项");
    other->setDatasource(menus);
    // toggleMenuAtIndex opens a section without a tap.
    other->toggleMenuAtIndex(1);
    // List y = bar y 10 + bar height 42 = 52, in the small view's coordinates.
    EXPECT_EQ(other->tableView()->frame(), ui::Rect(0, 52, 320, 3 * 37));
    EXPECT_EQ(other->tableView()->rowHeight(), 37);
    other->closeMenuView();
    // A longer list stops at the bottom of the screen and scrolls.
    menus->items[1] = std::vector<std::string>(20, "项");
    other->reloadData();
    other->toggleMenuAtIndex(1);
    // With the window's height of 667 as the bottom, the list is 667 − 52 = 615 points tall, while
    // 20 × 37 = 740 points of rows scroll inside it.
    const double bottom = window->bounds().height();
    EXPECT_EQ(other->tableView()->frame(), ui::Rect(0, 52, 320, bottom - 52));
    EXPECT_EQ(other->tableView()->contentSize().height, 20 * 37);
    EXPECT_TRUE(other->tableView()->canScrollVertically());
}

TEST_F(DropDownViewTest, PickingRowsShowsTheChoiceAndTellsTheDelegate) {
    tapTitle(1);
    // Lays the table out first so a cell exists for row 2 to be tapped.
    bar->tableView()->layoutIfNeeded();
    auto cell = bar->tableView()->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell);
    ui::TouchSequence::tapView(cell);
    // The delegate gets the bar's section (1) with the list row (2), not the list's own section 0.
    EXPECT_EQ(menus->picked, (std::vector<ui::IndexPath>{{1, 2}}));
    EXPECT_EQ(barTitles()[1], "4%-6%");
    EXPECT_EQ(bar->selectedRowInSection(1), 2);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_FALSE(bar->backgroundView()->superview());
    // After a choice, no title keeps the red colour of an open section.
    for (auto& v : bar->sectionViews()) EXPECT_EQ(v->titleLabel()->textColor(), ui::Color::blackColor());

    // The picked row shows red when the list opens again.
    tapTitle(1);
    // Row 2 is section 1's selected row, so listTexts marks it with "*".
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"全部", "4%以下", "4%-6%*", "6%以上"}));
    // Row 0 puts the section's own title back.
    bar->tableView()->userSelectRow({0, 0});
    EXPECT_EQ(barTitles()[1], "收益");
    EXPECT_EQ(menus->picked.back(), (ui::IndexPath{1, 0}));

    // The fourth title first runs the guide block.
    int guide = 0;
    bar->removeGuideBlock = [&] { ++guide; };
    tapTitle(2);
    EXPECT_EQ(guide, 0);
    tapTitle(3);
    EXPECT_EQ(guide, 1);
    EXPECT_EQ(bar->selectedSection(), 3);
}

TEST_F(DropDownViewTest, SelectRowIgnoresRowsOutOfRange) {
    // With no list open, a user selection changes no title and calls no delegate.
    bar->tableView()->userSelectRow({0, 0});  // nothing open: nothing happens
    tapTitle(0);
    bar->tableView()->userSelectRow({0, 1});
    EXPECT_EQ(barTitles()[0], "30天以内");
    // Programmatic selection: titles redrawn plain, no delegate call.
    bar->selectRowAtIndexPath({2, 1});
    EXPECT_EQ(bar->selectedRowInSection(2), 1);
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"期限", "收益", "状态", "排序"}));
    EXPECT_EQ(menus->picked.size(), 1u);

    // Every path is out of range: rows 2 and -1 of the 2-item section 2, sections 4 and -1 past
    // the four sections, and row 1 of the 1-item section 3; none may change any selection.
    const std::vector<ui::IndexPath> outside = {{2, 2}, {2, -1}, {4, 0}, {-1, 0}, {3, 1}};
    for (const auto& ip : outside) {
        SCOPED_TRACE(ip.description());
        bar->selectRowAtIndexPath(ip);
        EXPECT_EQ(bar->selectedRowInSection(0), 1);
        EXPECT_EQ(bar->selectedRowInSection(2), 1);
        EXPECT_EQ(bar->selectedRowInSection(3), -1);
    }
    tapTitle(2);
    // The programmatic choice in section 2 still marks its row red.
    EXPECT_EQ(listTexts(), (std::vector<std::string>{"全部", "在售*"}));
}

TEST_F(DropDownViewTest, ReloadsReadTheListsAgainAndClearSelections) {
    bar->selectRowAtIndexPath({0, 2});
    bar->selectRowAtIndexPath({1, 3});
    tapTitle(1);
    bar->tableView()->userSelectRow({0, 3});
    EXPECT_EQ(barTitles()[1], "6%以上");

    // onlyReloadSection: new items, no selection, titles untouched.
    menus->items[1] = {"全部", "5%以上"};
    // onlyReloadSection re-reads section 1's items, now 2, and clears only that section's
    // selection; section 0 keeps row 2 and no title is redrawn.
    bar->onlyReloadSection(1);
    EXPECT_EQ(bar->data()[1].size(), 2u);
    EXPECT_EQ(bar->selectedRowInSection(1), -1);
    EXPECT_EQ(barTitles()[1], "6%以上");
    EXPECT_EQ(bar->selectedRowInSection(0), 2);

    // reloadSection redraws the titles.
    bar->reloadSection(1);
    EXPECT_EQ(barTitles()[1], "收益");
    // Out-of-range sections are passed to both reloads; the bar must ignore them without failing.
    bar->reloadSection(9);
    bar->onlyReloadSection(-1);

    // reloadAllComponents: list closed without animation, dimming left,
    // every list asked again, every selection cleared.
    tapTitle(0);
    auto dimming = bar->backgroundView();
    int asks = menus->itemAsks;
    bar->reloadAllComponents();
    EXPECT_FALSE(bar->isOpen());
    EXPECT_FALSE(bar->tableView()->superview());
    EXPECT_EQ(dimming->superview(), host);
    // 3 + 2 + 2 + 1 = 8, one request per item across the four sections, with section 1 now holding
    // 2 items.
    EXPECT_EQ(menus->itemAsks - asks, 3 + 2 + 2 + 1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(bar->selectedRowInSection(s), -1);
    EXPECT_EQ(barTitles(), (std::vector<std::string>{"期限", "收益", "状态", "排序"}));
    // The dimming goes with the next tap on it.
    ui::TouchSequence::tap(window, {200, 500});
    // The dimming left behind by reloadAllComponents is only removed by a tap on it.
    EXPECT_FALSE(dimming->superview());
}

} // namespace
