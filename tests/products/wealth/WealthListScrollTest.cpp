/*
 * Checks that the wealth lists keep a usable scroll position when a filter shrinks them, and that
 * a long filter menu fits above the tab bar. Each list test scrolls the table to its end, picks a
 * menu item through the fixture, lets the reload settle, then compares the table's offset and
 * cells with its bounds. The two fixture subclasses only make the protected table() accessor
 * public so the free helpers can call it.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/TabBar.h"
#include "shell/widgets/QVMDropDownView.h"
#include "tests/products/wealth/WealthListFixture.h"

namespace {

using harness::UIDriver;

// The table shows its first row, its offset within its content.
template <typename Fixture>
void expectRowsFromTheTop(Fixture& test, size_t rows) {
    // Laying out first makes the offset and cells reflect the reload; each product is one section,
    // so `rows` is compared with the section count, and the offset must equal the minimum, not
    // merely lie in range, for row 0 to be on screen.
    auto t = test.table();
    t->layoutIfNeeded();
    EXPECT_EQ(t->numberOfSections(), int(rows));
    EXPECT_LE(t->contentOffset().y, t->maxContentOffset().y);
    EXPECT_EQ(t->contentOffset().y, t->minContentOffset().y);
    EXPECT_TRUE(t->cellForRowAtIndexPath({0, 0}));
    EXPECT_FALSE(t->visibleCells().empty());
}

void scrollToTheEnd(const std::shared_ptr<ui::TableView>& t) {
    t->layoutIfNeeded();
    t->setContentOffset(t->maxContentOffset());
    t->layoutIfNeeded();
    // Needs more than 500 points of offset so the following filter has a long scroll to shrink
    // from; with a short list the assertion stops the test here.
    ASSERT_GT(t->contentOffset().y, 500);
}

class QueryListScrollTest : public QueryListTest {
public:
    using QueryListTest::table;
};

class FundListScrollTest : public FundListTest {
public:
    using FundListTest::table;
};

TEST_F(QueryListScrollTest, AFilterWithFewerRowsShowsThemFromTheTop) {
    show();
    scrollToTheEnd(table());
    pick(2, "10%以上");
    settle();
    ASSERT_EQ(names().size(), 5u);
    expectRowsFromTheTop(*this, 5);

    // The same after a failed reload and the retry.
    pick(2, "全部");
    settle();
    scrollToTheEnd(table());
    // The forced envelope code makes the reload fail so the list shows its tappable error text;
    // tapping it retries, and the retry brings back all 10 rows.
    service().state().forceEnvelopeCode(kListPath, 500);
    list->refreshData();
    settle();
    ASSERT_TRUE(UIDriver::tapText("网络错误"));
    settle();
    ASSERT_EQ(names().size(), 10u);
    EXPECT_LE(table()->contentOffset().y, table()->maxContentOffset().y);
    EXPECT_FALSE(table()->visibleCells().empty());
}

TEST_F(FundListScrollTest, AFilterWithFewerRowsShowsThemFromTheTop) {
    show();
    scrollToTheEnd(table());
    pick(0, "货币型");
    settle();
    ASSERT_EQ(codes().size(), 3u);
    expectRowsFromTheTop(*this, 3);
}

TEST_F(FundListScrollTest, ALongMenuStopsAboveTheTabBarAndScrollsToItsLastItem) {
    // A 320x480 screen at scale 2 leaves too little height for the first menu, so the menu's table
    // has to be cut at the tab bar's top.
    gfx::Screen::main()->setSize({320, 480}, 2);
    window->setFrame(gfx::Screen::main()->bounds());
    show();
    auto bar = list->dropDownView();
    bar->toggleMenuAtIndex(0);
    runFor(1);
    auto menuTable = bar->tableView();
    ASSERT_TRUE(menuTable->superview());
    const double menuBottom = menuTable->convertPointToView({0, menuTable->bounds().height()}, nullptr).y;
    auto tabBar = tabs->tabBar();
    const double tabTop = tabBar->convertPointToView({0, 0}, nullptr).y;
    EXPECT_LE(menuBottom, tabTop + 0.01);
    const auto items = menu(0);
    ASSERT_EQ(items.back(), "ETF联接");
    // At 37 points per item the whole menu would need items.size() * 37; a shorter table proves it
    // was cut and must scroll.
    EXPECT_LT(menuTable->bounds().height(), double(items.size()) * 37);
    EXPECT_TRUE(menuTable->canScrollVertically());

    // Scrolled to its end, the last item takes the tap.
    UIDriver::drag(menuTable, {0, -400});
    runFor(1);
    ASSERT_TRUE(UIDriver::tapText("ETF联接"));
    runFor(1);
    settle();
    EXPECT_FALSE(bar->isOpen());
    // The last item's row is items.size() - 1, and picking it closes the bar.
    EXPECT_EQ(bar->selectedRowInSection(0), int(items.size()) - 1);
}

} // namespace
