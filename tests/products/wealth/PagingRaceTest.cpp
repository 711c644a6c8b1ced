#include <set>
#include <string>
#include <vector>

#include "tests/products/wealth/WealthListFixture.h"

namespace {

// Both lists against a stand-in that holds their page requests until the
// test lets them go: a load-more never overtakes a page-1 load.
template <class Base>
class PagingRace : public Base {
protected:
    using Base::list;
    using Base::settle;
    using Base::table;

    void TearDown() override {
        release();
        Base::TearDown();
    }

    virtual std::vector<std::string> rows() const = 0;
    virtual const char* path() const = 0;

    void hold() { this->service().state().holdPath(path()); }
    void release() { this->service().state().releasePath(path()); }
    // Waits until exactly n requests for the path are held, then drains the run loop so the
    // sending code finishes its own work.
    void waitHeld(size_t n) {
        ASSERT_TRUE(this->waitFor([&] { return this->service().state().heldCount(path()) == n; }));
        this->runUntilIdle();
    }
    size_t asked() { return this->requests(path()).size(); }

    void pullToTheEnd() {
        // At most six pulls, stopping once the footer is gone. The cap keeps an endless list from
        // looping forever, and the expectation then reports it.
        for (int i = 0; i < 6 && table()->refreshFooter(); ++i) this->pullPastTheEnd();
        EXPECT_FALSE(table()->refreshFooter());
    }
    static std::vector<std::string> head(const std::vector<std::string>& all, size_t n) {
        // n is clamped to the size, so a short list comes back whole. For example, 45 rows and n
        // of 20 give the first 20.
        return {all.begin(), all.begin() + long(std::min(n, all.size()))};
    }
    void expectNoDuplicates() {
        const auto r = rows();
        // Any row that appears twice makes the set smaller than the list.
        EXPECT_EQ(std::set<std::string>(r.begin(), r.end()).size(), r.size());
    }

    // After a filter pick the table is empty with no footer: a load-more
    // asked for before page 1 answers sends nothing.
    void loadMoreBeforeTheFilteredFirstPage(const std::function<void()> pickOther, const std::function<void()> pickAll,
                                            size_t pageSize) {
        pullToTheEnd();
        const auto all = rows();
        // A list longer than one page is needed; otherwise page 1 would already equal the whole
        // list and a lost or doubled page would go unseen.
        ASSERT_GT(all.size(), pageSize);
        pickOther();
        settle();
        // Holding only after the other filter has settled lets that pick answer, so the pick of
        // all is the one left pending.
        hold();
        const size_t before = asked();
        pickAll();
        waitHeld(1);
        EXPECT_TRUE(rows().empty());
        EXPECT_FALSE(table()->refreshFooter());
        list->loadMoreData();
        this->runUntilIdle();
        // Only the page-1 request from the pick may be added; the load-more must send none.
        EXPECT_EQ(asked(), before + 1);
        release();
        settle();
        EXPECT_EQ(rows(), head(all, pageSize));
        ASSERT_TRUE(table()->refreshFooter());
        pullToTheEnd();
        EXPECT_EQ(rows(), all);
        expectNoDuplicates();
    }

    // A pull on the header that takes its time: a load-more meanwhile sends
    // nothing, so no page is added twice.
    void loadMoreDuringASlowRefresh(size_t pageSize) {
        pullToTheEnd();
        const auto all = rows();
        // A settled refresh first brings the list back to page 1, which is the baseline for the
        // slow refresh.
        list->refreshData();
        settle();
        ASSERT_EQ(rows(), head(all, pageSize));
        hold();
        const size_t before = asked();
        list->refreshData();
        waitHeld(1);
        list->loadMoreData();
        this->runUntilIdle();
        EXPECT_EQ(asked(), before + 1);
        release();
        settle();
        EXPECT_EQ(rows(), head(all, pageSize));
        pullToTheEnd();
        EXPECT_EQ(rows(), all);
        expectNoDuplicates();
    }

    // A page-1 load while a load-more is out: the load-more's page is dropped.
    void refreshWhileALoadMoreIsOut(size_t pageSize) {
        // The load-more is held first and the refresh second, so two answers are pending. After
        // release, only one page's worth of rows may remain.
        hold();
        list->loadMoreData();
        waitHeld(1);
        list->refreshData();
        waitHeld(2);
        release();
        settle();
        ASSERT_EQ(rows().size(), pageSize);
        expectNoDuplicates();
        this->pullPastTheEnd();
        // One more pull adds exactly one page, so paging carries on from page 1.
        EXPECT_EQ(rows().size(), 2 * pageSize);
        expectNoDuplicates();
    }
};

class FundPagingRace : public PagingRace<FundListTest> {
protected:
    // Fund rows are told apart by fund code.
    std::vector<std::string> rows() const override { return codes(); }
    const char* path() const override { return kListPath; }
};

class QueryPagingRace : public PagingRace<QueryListTest> {
protected:
    std::vector<std::string> rows() const override { return names(); }
    const char* path() const override { return kListPath; }
};

TEST_F(FundPagingRace, ALoadMoreNeverOvertakesPageOne) {
    show();
    loadMoreBeforeTheFilteredFirstPage([this] { pick(0, "股票型"); }, [this] { pick(0, "全部"); }, 20);
    loadMoreDuringASlowRefresh(20);
    // Between scenarios, a settled refresh returns the list to page 1 with no held request.
    list->refreshData();
    settle();
    refreshWhileALoadMoreIsOut(20);
}

TEST_F(QueryPagingRace, ALoadMoreNeverOvertakesPageOne) {
    show();
    // The query list's filter is in section 1, and its pages hold 10 rows.
    loadMoreBeforeTheFilteredFirstPage([this] { pick(1, "180-365天"); }, [this] { pick(1, "全部"); }, 10);
    loadMoreDuringASlowRefresh(10);
    list->refreshData();
    settle();
    refreshWhileALoadMoreIsOut(10);
}

} // namespace
