/*
 * Checks TableView layout, cell reuse, selection, highlighting, separators and loading cells from
 * interface files, using a 375×440 plain table on a key window. TableSource acts as both data
 * source and delegate. It answers from a vector of sections of row heights, dequeues NumberCell
 * cells that count their reuses, and records select and deselect calls; its row and header heights
 * can be switched off per test. Each test fills heights, calls reloadData and then reads frames,
 * visible rows or cells, so the expected numbers follow from adding up those heights.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;
using ::testing::ElementsAre;

namespace {

// Counts prepareForReuse calls to show that a cell came from the reuse pool, and flags
// awakeFromNib for cells built from an interface file.
class NumberCell : public TableViewCell {
    FND_CLASS(NumberCell, TableViewCell)
public:
    int reuses = 0;
    bool awoken = false;
    void prepareForReuse() override { ++reuses; }
    void awakeFromNib() override { awoken = true; }
};

// Sections of rows with given heights; optional answers switched on per test.
struct TableSource : TableViewDataSource, TableViewDelegate {
    std::vector<std::vector<double>> heights;
    bool answerRowHeights = true;
    // When unset, no header height is given, and plain headers without a title then take no
    // height.
    std::optional<double> headerHeight;
    std::vector<std::string> selections;
    std::string identifier = "num";

    int numberOfSections(TableView&) override { return static_cast<int>(heights.size()); }
    int numberOfRowsInSection(TableView&, int s) override { return static_cast<int>(heights[static_cast<size_t>(s)].size()); }
    // Dequeues with the index path and labels the cell with its section and row, so tests can
    // check which row a reused cell now shows.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier(identifier, ip);
        cell->textLabel()->setText("row " + std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath& ip) override {
        // Returning nullopt makes the table fall back to its own rowHeight.
        if (!answerRowHeights) return std::nullopt;
        return heights[static_cast<size_t>(ip.section)][static_cast<size_t>(ip.row)];
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return headerHeight; }
    ViewPtr viewForHeaderInSection(TableView&, int s) override {
        auto v = View::create();
        v->setTag(100 + s);
        return v;
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        selections.push_back("select " + ip.description());
    }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& ip) override {
        selections.push_back("deselect " + ip.description());
    }
};

class TableViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
        table = TableView::create(Rect(0, 0, 375, 440), TableViewStyle::Plain);
        // Registered under "num", the identifier the source dequeues by default.
        table->registerClass(NumberCell::classInfo(), "num");
        window->addSubview(table);
        source = std::make_shared<TableSource>();
        table->setDataSource(source);
        table->setDelegate(source);
    }
    std::vector<IndexPath> visible() { return table->indexPathsForVisibleRows(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<TableView> table;
    std::shared_ptr<TableSource> source;
};

TEST_F(TableViewTest, VisibleCellsFollowTheOffsetAndOutOfViewRowsHaveNoCell) {
    source->heights = {std::vector<double>(100, 44)};
    table->reloadData();
    EXPECT_EQ(table->contentSize().height, 4400);
    // 100 rows of 44 points give 4400 points of content. The 440-point view shows rows 0 to 9,
    // with row 9 at y 396, and row 10 has no cell.
    EXPECT_EQ(visible().size(), 10u);  // 440 / 44
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 9})->frame(), Rect(0, 396, 375, 44));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 10}), nullptr);

    // Offset 902 cuts row 20 (880–924) at the top, and the bottom edge at 1342 falls in row 30
    // (1320–1364), so rows 20 to 30 are visible, eleven in all.
    table->setContentOffset({0, 22 + 44 * 20});
    auto rows = visible();
    ASSERT_EQ(rows.size(), 11u);  // two half rows
    EXPECT_EQ(rows.front(), (IndexPath{0, 20}));
    EXPECT_EQ(rows.back(), (IndexPath{0, 30}));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 5}), nullptr);
    EXPECT_EQ(table->visibleCells().size(), 11u);
    // Cells that went out of view came back through the reuse pool.
    auto cell = std::dynamic_pointer_cast<NumberCell>(table->cellForRowAtIndexPath({0, 25}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "row 0.25");
    int reused = 0;
    for (auto& c : table->visibleCells()) reused += std::static_pointer_cast<NumberCell>(c)->reuses;
    EXPECT_GT(reused, 0);
    // y 1101 is one point into row 25, which starts at 1100.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 44 * 25 + 1}), (IndexPath{0, 25}));
}

TEST_F(TableViewTest, HeightsFromTheDelegateOrTheTableAndHeadersInTheLayout) {
    source->heights = {{10, 20, 30}, {40}};
    source->headerHeight = 15;
    table->reloadData();
    // Section 0 has its header at 0–15 and rows at 15–25, 25–45 and 45–75; section 1 has its
    // header at 75–90 and its row at 90–130.
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 15 + 30, 375, 30));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 75, 375, 15));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 90, 375, 40));
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    EXPECT_EQ(table->headerViewForSection(1)->tag(), 101);
    EXPECT_EQ(table->headerViewForSection(1)->frame(), Rect(0, 75, 375, 15));

    // Not answered: the table's own row height; plain headers without a title take none.
    source->answerRowHeights = false;
    source->headerHeight.reset();
    table->setRowHeight(50);
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}), Rect(0, 150, 375, 50));
    EXPECT_EQ(table->headerViewForSection(0), nullptr);
}

// The header's 100-point height is read when the view is set, and its width is stretched to the
// table's 375. Changing its frame and reloading keeps rows at 100 until setTableHeaderView is
// called again. The footer then sits after two 44-point rows, at 238, and the content height
// becomes 268.
TEST_F(TableViewTest, TableHeaderHeightIsReadWhenItIsSet) {
    source->heights = {{44, 44}};
    auto header = View::create(Rect(0, 0, 10, 100));
    table->setTableHeaderView(header);
    table->reloadData();
    EXPECT_EQ(header->frame(), Rect(0, 0, 375, 100));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 100);
    header->setFrame(Rect(0, 0, 375, 150));
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 100);  // not read again until set again
    table->setTableHeaderView(header);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 150);
    auto footer = View::create(Rect(0, 0, 375, 30));
    table->setTableFooterView(footer);
    EXPECT_EQ(footer->frame().y(), 150 + 88);
    EXPECT_EQ(table->contentSize().height, 150 + 88 + 30);
}

// The table starts with a zero size. Once it gets 320 points of width, both views are stretched to
// it, and the footer sits under the 100-point header and one 44-point row, at 144.
TEST_F(TableViewTest, HeaderAndFooterViewsTakeTheWidthTheTableGetsLater) {
    source->heights = {{44}};
    auto sized = TableView::create(Rect(), TableViewStyle::Plain);
    sized->registerClass(NumberCell::classInfo(), "num");
    sized->setDataSource(source);
    sized->setDelegate(source);
    auto header = View::create(Rect(0, 0, 10, 100));
    auto footer = View::create(Rect(0, 0, 10, 30));
    sized->setTableHeaderView(header);
    sized->setTableFooterView(footer);
    window->addSubview(sized);
    sized->layoutIfNeeded();
    sized->setFrame(Rect(0, 0, 320, 400));
    sized->layoutIfNeeded();
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 100));
    EXPECT_EQ(footer->frame(), Rect(0, 144, 320, 30));
}

// With two 0-height rows, the third starts at 0. Sections out of range report no rows and an empty
// rect rather than failing.
TEST_F(TableViewTest, ZeroHeightRowsAndEmptyTables) {
    source->heights = {};
    table->reloadData();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    source->heights = {{0, 0, 44}};
    table->reloadData();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).y(), 0);
    EXPECT_EQ(table->numberOfRowsInSection(0), 3);
    EXPECT_EQ(table->numberOfRowsInSection(5), 0);
    EXPECT_EQ(table->rectForRowAtIndexPath({3, 0}), Rect());
}

// Selection is single, so tapping row 3 deselects row 1 first. selectRowAtIndexPath and
// deselectRowAtIndexPath change the selection without telling the delegate, so the count stays 3,
// and with selection disallowed a tap records nothing.
TEST_F(TableViewTest, ATapSelectsTheRowThroughTheDelegateProgrammaticSelectionDoesNot) {
    source->heights = {std::vector<double>(5, 44)};
    table->reloadData();
    TouchSequence::tapView(table->cellForRowAtIndexPath({0, 1}));
    TouchSequence::tapView(table->cellForRowAtIndexPath({0, 3}));
    EXPECT_THAT(source->selections, ElementsAre("select {0, 1}", "deselect {0, 1}", "select {0, 3}"));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());
    table->deselectRowAtIndexPath({0, 3}, false);
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, TableViewScrollPosition::None);
    EXPECT_EQ(source->selections.size(), 3u);
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
    table->setAllowsSelection(false);
    TouchSequence::tapView(table->cellForRowAtIndexPath({0, 4}));
    EXPECT_EQ(source->selections.size(), 3u);
}

struct HighlightCell : TableViewCell {
    std::vector<bool> calls;
    // Logs every highlight change before passing it on to the base cell.
    void setHighlighted(bool on, bool animated) override {
        calls.push_back(on);
        TableViewCell::setHighlighted(on, animated);
    }
};

// Highlighting ignores the None selection style. The One source returns the same cell for its only
// row, so that cell's calls can be watched.
TEST_F(TableViewTest, TouchesHighlightACellAfterTheDelayEvenWithoutSelectionStyle) {
    source->heights = {{44}};
    auto cell = std::make_shared<HighlightCell>();
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    struct One : TableSource {
        std::shared_ptr<TableViewCell> c;
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override { return c; }
    };
    auto one = std::make_shared<One>();
    one->heights = {{44}};
    one->c = cell;
    table->setDataSource(one);
    table->setDelegate(one);
    table->reloadData();
    const double delay = TableViewCell::kHighlightDelay;
    // How long the finger stays, and whether it then lifts (or a scroll takes it).
    struct Case {
        double held;
        bool lifted;
        std::vector<bool> calls;
        std::vector<std::string> selections;
    };
    // In the first case the finger is held past the delay and lifted, which highlights,
    // unhighlights and selects. A finger lifted at once still highlights on lift and selects. A
    // touch cancelled before the delay does nothing, and one cancelled after the delay
    // unhighlights without selecting.
    for (const Case& c : {Case{delay + 0.05, true, {true, false}, {"select {0, 0}"}},
                          Case{0, true, {true, false}, {"select {0, 0}"}},
                          Case{delay / 2, false, {}, {}},
                          Case{delay + 0.05, false, {true, false}, {}}}) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << (c.lifted ? " lifted" : " scrolled"));
        cell->calls.clear();
        one->selections.clear();
        TouchSequence seq(window);
        ASSERT_TRUE(seq.begin({100, 22}));
        EXPECT_FALSE(cell->isHighlighted());
        runFor(c.held);
        // The cell is highlighted only once the finger has stayed longer than kHighlightDelay, so
        // the instant tap is not highlighted at this point.
        EXPECT_EQ(cell->isHighlighted(), c.held > delay);
        if (c.lifted) seq.end();
        else seq.cancel();
        runFor(delay);
        EXPECT_FALSE(cell->isHighlighted());
        EXPECT_EQ(cell->calls, c.calls);
        EXPECT_EQ(one->selections, c.selections);
    }
}

// An identifier registered with registerNib builds a NumberCell through the interface file and
// calls its awakeFromNib. For an unknown identifier, dequeuing without an index path gives null,
// while dequeuing with one gives a plain cell.
TEST_F(TableViewTest, InterfaceFileCellsAreAwokenAndUnregisteredIdentifiersGetAPlainCell) {
    InterfaceFile::registerView<NumberCell>("NumberCellFile");
    table->registerNib("NumberCellFile", "fromFile");
    auto cell = std::dynamic_pointer_cast<NumberCell>(table->dequeueReusableCellWithIdentifier("fromFile"));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->awoken);
    EXPECT_EQ(cell->reuseIdentifier(), "fromFile");
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("nothing"), nullptr);
    EXPECT_NE(table->dequeueReusableCellWithIdentifier("nothing", {0, 0}), nullptr);
}

TEST_F(TableViewTest, SeparatorsFollowStyleColourAndInset) {
    source->heights = {{44, 44}};
    table->setSeparatorColor(Color::fromHex(0xDFDFDF));
    table->setSeparatorInset({0, 0, 0, 0});
    table->reloadData();
    auto sep = table->cellForRowAtIndexPath({0, 0})->separatorView();
    ASSERT_NE(sep, nullptr);
    EXPECT_FALSE(sep->isHidden());
    // A 44-point row with a zero inset gets a full-width 0.5-point separator along its bottom
    // edge, at y 43.5.
    EXPECT_EQ(sep->frame(), Rect(0, 43.5, 375, 0.5));
    EXPECT_EQ(sep->backgroundColor(), Color::fromHex(0xDFDFDF));
    table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->separatorView()->isHidden());
}

TEST_F(TableViewTest, LayoutSettlesWithAccessoriesAndSelectionLooks) {
    source->heights = {std::vector<double>(30, 44)};
    table->reloadData();
    for (auto& c : table->visibleCells()) {
        c->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        c->setSelected(true);
    }
    table->cellForRowAtIndexPath({0, 0})->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    // Each layout pass must not ask for another one.
    EXPECT_LT(runUntilIdle(), 50u);
    table->setContentOffset({0, 300});
    EXPECT_LT(runUntilIdle(), 50u);
}

} // namespace
