#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ui/Window.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/products/wealth/WealthListFixture.h"

namespace {

// A page of twenty invented funds.
nlohmann::json fundPage(int page, int pages) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 20; ++i) {
        char code[8];
        // Codes are page*100+i padded to six digits; page 3, row 7 gives "000307", so codes stay
        // unique across the ten pages.
        std::snprintf(code, sizeof code, "%06d", page * 100 + i);
        list.push_back({{"fundcode", code}, {"fundname", "远川测试"}, {"fundtype", "0"}, {"thisyearrate", 3.5},
                        {"chargerate", 0.0015}, {"benchmarkrates", 0.015}, {"canbuy", 1}});
    }
    // totalpage tells the list when no further page exists, which removes the footer.
    return {{"retcode", 0}, {"data", {{"totalpage", pages}, {"defaultrate", "thisyearrate"}, {"list", list}}}};
}

TEST_F(FundListTest, TenPagesScrollWithReusedRows) {
    show();
    constexpr int kPages = 10;
    // Starting from an empty list makes the first page the whole content.
    list->cleanPageData();
    list->doWithResponseData(fundPage(1, kPages));
    for (int page = 2; page <= kPages; ++page) {
        // The page counters move as a load-more would move them, so each reply is appended; 200
        // rows afterwards shows that.
        list->fundLastPage = list->fundCurrentPage;
        ++list->fundCurrentPage;
        list->doWithResponseData(fundPage(page, kPages));
    }
    ASSERT_EQ(list->dataArray.size(), 200u);
    // After page totalpage arrives the list drops its footer.
    EXPECT_FALSE(table()->refreshFooter());
    std::set<const ui::TableViewCell*> made;
    size_t mostVisible = 0;
    const double end = table()->contentSize().height - table()->bounds().height();
    // The scroll range must span well over 20000 points so that reuse, not the number of rows,
    // bounds the cell count.
    ASSERT_GT(end, 200 * 100.0);
    // Steps of 53 points keep every row passing through the visible area at some offset.
    for (double y = 0; y <= end; y += 53) {
        table()->setContentOffset({0, y});
        table()->layoutIfNeeded();
        mostVisible = std::max(mostVisible, table()->indexPathsForVisibleRows().size());
        for (const auto& cell : table()->visibleCells()) made.insert(cell.get());
    }
    // Two spare cells beyond the most ever visible allow for rows entering and leaving during a
    // step; one cell per fund would be 200.
    EXPECT_LE(made.size(), mostVisible + 2);
}

// Fund search that counts its table's reloads.
class CountingSearch : public QVMSearchFundViewController {
public:
    int reloads = 0;
    // The table asks for its section count on each reload, so counting this call counts reloads.
    int numberOfSections(ui::TableView& table) override {
        ++reloads;
        return QVMSearchFundViewController::numberOfSections(table);
    }
};

TEST_F(FundListTest, ASearchReplyReloadsTheTableOnce) {
    show();
    auto search = std::make_shared<CountingSearch>();
    nav->pushViewController(search, false);
    runFor(1);
    settle();
    // Zeroed after the push has settled, so the initial load does not count.
    search->reloads = 0;
    search->searchFundSearch("00000");
    settle();
    // Nine funds in the service's data match "00000".
    EXPECT_EQ(search->dataArray.size(), 9u);
    EXPECT_EQ(search->reloads, 1);
    search->reloads = 0;
    search->getHotSearch();
    settle();
    EXPECT_EQ(search->reloads, 1);
    nav->popViewControllerAnimated(false);
    settle();
}

} // namespace
