/*
 * Measures the fixed-term list's once-a-second countdown and its row reuse. SetUp registers a cell
 * subclass under its own interface name and makes it the nib for the finance cell's reuse
 * identifier. It then loads three pages, 25 products. Every row built after that counts its
 * changeTimeWith calls in one shared static, so a test can compare the ticks of one timer pass
 * with the number of visible rows.
 */
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "platform/ui/InterfaceFile.h"
#include "tests/products/wealth/WealthListFixture.h"

namespace {

// A product row that counts its countdown ticks.
class CountingFinanceCell : public QVMFinanceCell {
public:
    // One counter shared by all rows; it is zeroed before each measured pass.
    static inline int ticks = 0;
    void changeTimeWith(const std::shared_ptr<QVMQueryModel>& model) override {
        ++ticks;
        QVMFinanceCell::changeTimeWith(model);
    }
};

constexpr const char* kCountingFile = "CountingFinanceCell";

class QueryListPerformanceTest : public QueryListTest {
protected:
    void SetUp() override {
        QueryListTest::SetUp();
        // Registration persists across tests, so it is made only when the file is not known yet.
        if (!ui::InterfaceFile::exists(kCountingFile))
            ui::InterfaceFile::registerView<CountingFinanceCell>(kCountingFile,
                                                                 [](CountingFinanceCell& c) { c.loadInterface(); });
        CountingFinanceCell::ticks = 0;
        show(false);
        // Every row of the list comes from the counting file.
        table()->registerNib(kCountingFile, QVMFinanceCell::cellReuseIdentifier());
        settle();
        pullPastTheEnd();
        pullPastTheEnd();
        // Two pulls beyond the first page of 10 give 10 + 10 + 5 = 25 products.
        ASSERT_EQ(list->tpkDataArray.size(), 25u);
        runFor(3);  // the last pull's bounce ends
        // Back at the top, so the tests start from the first rows with the scroll at rest.
        table()->setContentOffset({0, 0});
        runUntilIdle();
    }
    size_t visibleRows() { return table()->indexPathsForVisibleRows().size(); }
};

TEST_F(QueryListPerformanceTest, TheTickTouchesOnlyTheRowsOnScreen) {
    CountingFinanceCell::ticks = 0;
    // A direct call to timeAction ticks each visible row exactly once and leaves off-screen rows
    // alone.
    list->timeAction();
    EXPECT_EQ(size_t(CountingFinanceCell::ticks), visibleRows());
    // At most three rows fit on screen at once, so the count stays small however long the list is.
    EXPECT_LE(visibleRows(), 3u);
    // Once a second on the clock, while shown, wherever the list stands.
    for (double y : {0.0, 900.0, 2500.0}) {
        table()->setContentOffset({0, y});
        table()->layoutIfNeeded();
        CountingFinanceCell::ticks = 0;
        // One second of run time gives one timer pass, which should touch only the rows at the
        // current offset.
        runFor(1);
        EXPECT_EQ(size_t(CountingFinanceCell::ticks), visibleRows()) << y;
    }
}

TEST_F(QueryListPerformanceTest, ScrollingAllThreePagesReusesTheRows) {
    std::set<const ui::TableViewCell*> made;
    size_t mostVisible = 0;
    const double end = table()->contentSize().height - table()->bounds().height();
    // Steps of 37 points keep every row passing through the visible area.
    for (double y = 0; y <= end; y += 37) {
        table()->setContentOffset({0, y});
        table()->layoutIfNeeded();
        mostVisible = std::max(mostVisible, visibleRows());
        for (const auto& cell : table()->visibleCells()) made.insert(cell.get());
    }
    // Two spare cells beyond the most ever visible allow for rows in transit; one cell per product
    // would be 25.
    EXPECT_LE(made.size(), mostVisible + 2);
}

} // namespace
