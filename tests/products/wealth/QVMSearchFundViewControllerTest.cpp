/*
 * Drives the fund search screen inside the app shell and checks what it asks of the service and
 * what it shows. Each test pushes a QVMSearchFundViewController onto a navigation controller in a
 * key window. It then types into the search field and checks four things: the code-search and
 * hot-list requests in the log, the model list, the table rows, and the page a tap opens. The
 * helpers run the loop briefly and then settle, so each check sees every reply already let
 * through. Calls on service().state() hold, delay or fail a path, which orders replies against
 * keystrokes. A second fixture checks how a search cell marks the key in its label.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/AttributedString.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMSearchDefaultCell.h"
#include "products/wealth/QVMSearchFundModel.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

using harness::UIDriver;

class FundSearchTest : public AppShellTest {
protected:
    // Request paths, used to filter the service's log.
    static constexpr const char* kCode = QVMFinanceHandler::kCodeSearchPath;
    static constexpr const char* kHot = QVMFinanceHandler::kHotSearchPath;

    // A plain root controller sits under the search screen, so popping or cancelling has somewhere
    // to go back to.
    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        nav = QVMNavigationController::create(QVMBaseViewController::create());
        window->setRootViewController(nav);
        settle();
    }
    // Settles before the root is detached and the pointers are dropped, search first, so queued
    // work ends while the screen is still in the window.
    void TearDown() override {
        settle();
        window->setRootViewController(nullptr);
        search.reset();
        nav.reset();
        window.reset();
        AppShellTest::TearDown();
    }
    // Pushes without animation; runFor(1) gives the first load time to start before settle.
    void open() {
        search = QVMSearchFundViewController::create();
        nav->pushViewController(search, false);
        runFor(1);
        settle();
    }
    // Needs open() first: before it, search is null.
    std::shared_ptr<ui::TextField> field() { return search->searchView->searchField; }
    // The keys of the code searches since the last call.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        auto log = requests(kCode);
        // seen_ is a cursor into the log. With a log of three and seen_ at 1, this returns the
        // second and third keys and moves seen_ to 3.
        for (size_t i = seen_; i < log.size(); ++i) out.push_back(log[i].param("key"));
        seen_ = log.size();
        return out;
    }
    std::string rowText(int row) {
        auto cell = std::dynamic_pointer_cast<QVMSearchDefaultCell>(search->tableView->cellForRowAtIndexPath({0, row}));
        return cell ? cell->searchDefaultLabel->text() : "<none>";
    }
    void deleteBackward() {
        field()->deleteBackward();
        runFor(0.1);
        settle();
    }
    void type(const std::string& text) {
        // An ASSERT here ends only this helper, not the test that called it.
        ASSERT_TRUE(UIDriver::type(field(), text));
        runFor(0.1);
        settle();
    }
    void clear() {
        while (!field()->text().empty()) field()->deleteBackward();
        runFor(0.1);
        settle();
    }
    // Taps the row that shows the text.
    void tapRow(const std::string& text) {
        // Taps the visible text, not a row index, then expects a web page on top.
        EXPECT_TRUE(UIDriver::tapText(text)) << text;
        runFor(1);
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController()));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<QVMSearchFundViewController> search;
    // Index of the first code-search request that keys() has not returned yet.
    size_t seen_ = 0;
};

TEST_F(FundSearchTest, EachKeystrokeSearchesAndAnEmptyFieldShowsTheHotList) {
    open();
    // At load, and again when editing begins.
    EXPECT_EQ(requests(kHot).size(), 2u);
    EXPECT_TRUE(field()->isFirstResponder());
    // The search view is placed in the navigation bar, not in the controller's own view.
    EXPECT_EQ(search->searchView->superview(), nav->navigationBar());
    EXPECT_EQ(search->chooseStateIndex, 0);
    // In hot mode the table has one head row above the funds, so row n shows dataArray[n-1].
    ASSERT_EQ(search->dataArray.size(), 8u);
    EXPECT_EQ(search->tableView->numberOfRowsInSection(0), 9);
    EXPECT_EQ(rowText(0), "热门搜索");
    EXPECT_EQ(rowText(1), std::dynamic_pointer_cast<QVMFundModel>(search->dataArray[0])->fundName);

    // Each key read when its task runs; settled in between, so the log keeps their order.
    for (const char* ch : {"0", "0", "1"}) {
        // The return of type() goes unchecked here; the key log below proves each keystroke
        // landed.
        UIDriver::type(field(), ch);
        runFor(0.1);
        settle();
    }
    EXPECT_EQ(keys(), (std::vector<std::string>{"0", "00", "001"}));
    // Index 1 is the code-search mode; 0 is the hot list.
    EXPECT_EQ(search->chooseStateIndex, 1);
    EXPECT_TRUE(search->dataArray.empty());  // no code begins with 001
    EXPECT_TRUE(UIDriver::findByText("没有找到相关基金"));
    EXPECT_EQ(search->loadingStateView()->loadingState(), LoadingStateFundSearchNoData);

    const size_t hot = requests(kHot).size();
    deleteBackward();
    deleteBackward();
    deleteBackward();
    // From "001" three deletes leave "00", "0", then empty. The empty field sends no code search,
    // only one hot-list request, so there are two keys and one more hot request.
    EXPECT_EQ(keys(), (std::vector<std::string>{"00", "0"}));
    EXPECT_EQ(requests(kHot).size(), hot + 1);
    EXPECT_EQ(search->chooseStateIndex, 0);
    EXPECT_EQ(rowText(0), "热门搜索");
    EXPECT_EQ(search->dataArray.size(), 8u);
    // Once the hot list is back, the no-data state view is taken out of the hierarchy.
    EXPECT_FALSE(search->loadingStateView()->superview());
}

TEST_F(FundSearchTest, NothingFoundShowsOnlyOnceASearchHasAnswered) {
    // The hot list is on its way: the screen shows no verdict yet.
    service().state().holdPath(kHot);
    search = QVMSearchFundViewController::create();
    nav->pushViewController(search, false);
    runFor(1);
    // Waits until the hot request reached the service and is being held, so the checks below run
    // with it truly outstanding.
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(kHot) >= 1; }));
    EXPECT_FALSE(UIDriver::findByText("没有找到相关基金"));
    EXPECT_FALSE(search->loadingStateView()->superview());
    // Letting the held reply through fills the hot list, which still shows no nothing-found text.
    service().state().releasePath(kHot);
    settle();
    EXPECT_EQ(search->dataArray.size(), 8u);
    EXPECT_FALSE(UIDriver::findByText("没有找到相关基金"));

    // An answered search with no hit says so.
    type("001");
    EXPECT_TRUE(search->dataArray.empty());
    EXPECT_TRUE(UIDriver::findByText("没有找到相关基金"));
}

TEST_F(FundSearchTest, OnlyTheLatestSearchesReplyIsShown) {
    open();
    keys();
    // Only the code-search path is delayed here; the hot list was already loaded by open().
    service().state().delayPath(kCode, 1.0, 1);
    UIDriver::type(field(), "0");
    runFor(0.1);
    // The field now reads "00004". One keystroke plus four gives the five code searches counted
    // below.
    UIDriver::type(field(), "0004");
    runFor(0.1);
    settle();
    EXPECT_EQ(keys().size(), 5u);
    // The first reply, late, is dropped: 000040 to 000045 stay.
    ASSERT_EQ(search->dataArray.size(), 6u);
    EXPECT_EQ(rowText(0).substr(0, 6), "000040");

    // A code search sent before the field was emptied: its late reply is dropped too.
    service().state().delayPath(kCode, 1.0, 1);
    // setText puts text in the field without the per-keystroke search; the two direct calls then
    // send one code search and one hot-list request.
    field()->setText("x");
    search->searchFundSearch("0");
    search->getHotSearch();
    settle();
    // The delayed code reply comes after the hot reply and leaves the hot mode and its list of 8
    // in place.
    EXPECT_EQ(search->chooseStateIndex, 0);
    EXPECT_EQ(search->dataArray.size(), 8u);
    // The last item is a hot-list model, so no search hit replaced it.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMFundModel>(search->dataArray[7]));
    // Rows past the list show nothing and open nothing.
    search->didSelectRowAtIndexPath(*search->tableView, {0, 20});
    search->didSelectRowAtIndexPath(*search->tableView, {0, 0});
    runFor(1);
    EXPECT_EQ(nav->topViewController(), search);
}

TEST_F(FundSearchTest, HotRowsRecordTheirPlaceAndOpenTheArchive) {
    open();
    // Each case gives the hot row tapped and the collect key it must record; row 5 has none and
    // must leave the collect log unchanged.
    struct Case {
        int row;
        const char* key;
    } cases[] = {{1, "zoq_luru_jjss_1"}, {2, "zoq_luru_jjss_2"}, {3, "zoq_luru_jjss_3"}, {5, nullptr}};
    for (const auto& c : cases) {
        const size_t lines = requests("/app/collect").size();
        // The head row shifts the list by one, so row r opens dataArray[r-1].
        const std::string code = std::dynamic_pointer_cast<QVMFundModel>(search->dataArray[size_t(c.row - 1)])->fundCode;
        search->didSelectRowAtIndexPath(*search->tableView, {0, c.row});
        runFor(1);
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController()));
        // The web page loads the fund's archive path, so the code the tapped row held shows up in
        // the request log.
        EXPECT_TRUE(waitFor([&] { return requests("/m/archives/fund/" + code).size() == 1u; })) << code;
        if (c.key) EXPECT_TRUE(recorded(c.key));
        else EXPECT_EQ(requests("/app/collect").size(), lines);
        // Covered, the search bar hides but stays; back, it shows again.
        EXPECT_FALSE(UIDriver::isVisible(search->searchView));
        EXPECT_TRUE(search->searchView->superview());
        // Popping back brings the search bar into view again before the next case.
        nav->popViewControllerAnimated(false);
        runFor(1);
        settle();
        EXPECT_TRUE(UIDriver::isVisible(search->searchView));
    }
    // A hit opens its code's page.
    UIDriver::type(field(), "000012");
    runFor(0.1);
    settle();
    ASSERT_TRUE(UIDriver::tap(search->tableView->cellForRowAtIndexPath({0, 0})));
    runFor(1);
    settle();
    EXPECT_TRUE(waitFor([&] { return requests("/m/archives/fund/000012").size() == 1u; }));
}

TEST_F(FundSearchTest, CancelClosesWhileARequestIsOutAndLeavesTheBar) {
    open();
    // Nothing of the bar covers the search view: no back item, no back button.
    EXPECT_TRUE(search->navigationItem()->leftBarButtonItems().empty());
    EXPECT_TRUE(search->navigationItem()->hidesBackButton());
    // The code search is held, so it is still outstanding when cancel is tapped.
    service().state().holdPath(kCode);
    UIDriver::type(field(), "0");
    runFor(0.1);
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(kCode) == 1; }));
    ASSERT_TRUE(UIDriver::tapText("取消"));
    runFor(1);
    // The weak pointer shows that neither the cancel nor the late reply keeps the controller alive
    // once the test drops its own pointer.
    std::weak_ptr<QVMSearchFundViewController> weak = search;
    // Keeps the bar so it can be checked as gone from the navigation bar after the controller is
    // released.
    auto bar = search->searchView;
    search.reset();
    service().state().releasePath(kCode);
    settle();
    EXPECT_EQ(nav->topViewController(), nav->viewControllers().front());
    EXPECT_FALSE(bar->superview());
    EXPECT_FALSE(weak.lock());
    // A second visit adds one bar view, not two.
    open();
    size_t bars = 0;
    // Counts only QVMSearchView subviews of the bar.
    for (const auto& v : nav->navigationBar()->subviews()) bars += std::dynamic_pointer_cast<QVMSearchView>(v) ? 1 : 0;
    EXPECT_EQ(bars, 1u);
}

TEST_F(FundSearchTest, AHitRowReusedFromTheHeadRowKeepsItsLineAtItsBottom) {
    open();
    // "00000" gives nine hits, which fill the screen, so some visible cell was first laid out as
    // the head row.
    UIDriver::type(field(), "00000");
    runFor(0.1);
    settle();
    ASSERT_EQ(search->dataArray.size(), 9u);
    for (const auto& row : search->tableView->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<QVMSearchDefaultCell>(row);
        ASSERT_TRUE(cell && cell->bottomLine());
        EXPECT_EQ(cell->frame().height(), QVMSearchDefaultCell::cellHeight());
        // The line's bottom edge must meet the cell's bottom edge in every reused cell.
        EXPECT_EQ(cell->bottomLine()->frame().maxY(), cell->bounds().height()) << cell->searchDefaultLabel->text();
    }
}

// Loads a single cell from its interface file, with no app shell or window.
class SearchCellTest : public harness::HarvestTest {};

TEST_F(SearchCellTest, TheKeyIsMarkedAtItsFirstOccurrence) {
    auto cell = ui::InterfaceFile::loadView<QVMSearchDefaultCell>("QVMSearchDefaultCell");
    ASSERT_TRUE(cell);
    auto hit = std::make_shared<QVMSearchFundModel>();
    struct Case {
        std::string code, name, key, marked;  // marked: the coloured run, "" for none
        size_t at;                             // its UTF-16 start
    } cases[] = {
        {"000101", "恒岚0101成长", "01", "01", 2},  // in the code, first occurrence only
        {"000002", "恒岚货币B", "货币", "货币", 10},
        {"000003", "𝔸岚货币", "货币", "货币", 11},  // after a two-unit character
        {"000004", "恒岚", "zz", "", 0},
    };
    // One cell and one model serve every case, so each configWithModel must undo the mark of the
    // case before it.
    for (const auto& c : cases) {
        hit->code = c.code;
        hit->name = c.name;
        cell->key = c.key;
        cell->configWithModel(hit);
        // The label reads code, two spaces, then name.
        EXPECT_EQ(cell->searchDefaultLabel->text(), c.code + "  " + c.name);
        const auto& text = cell->searchDefaultLabel->attributedText();
        ASSERT_TRUE(text);
        std::string marked;
        size_t at = 0;
        // Takes the last run in the mark colour and its UTF-16 start. For "000002  恒岚货币B" the code
        // and spaces fill units 0 to 7, the two name characters before the key take 8 and 9, and
        // the key starts at 10.
        for (const auto& run : text->runs())
            if (run.attributes.color == ui::Color::fromHex(0xEC3F3B)) {
                marked = text->substring(run.range).string();
                at = run.range.location;
            }
        EXPECT_EQ(marked, c.marked) << c.name;
        if (!c.marked.empty()) {
            EXPECT_EQ(at, c.at) << c.name;
        }
    }
    // Without a key the label stays as it was; a fund of the other kind is not taken for a hit.
    cell->key.reset();
    hit->code = "000009";
    cell->configWithModel(hit);
    // The label still shows the last case, because a missing key leaves it untouched.
    EXPECT_EQ(cell->searchDefaultLabel->text(), "000004  恒岚");
    cell->key = "0";
    // A QVMFundModel is not a search hit, so the label keeps its text.
    cell->configWithModel(std::make_shared<QVMFundModel>());
    EXPECT_EQ(cell->searchDefaultLabel->text(), "000004  恒岚");
}

// A failed request never changes what a row opens: the rows and the tap read
// the list the last applied reply filled.
TEST_F(FundSearchTest, AFailedCodeSearchLeavesTheHotRowsOpeningTheirOwnFunds) {
    open();
    // Every code search now fails with HTTP 500.
    service().state().forceHTTPStatus(kCode, 500);
    type("0");
    ASSERT_EQ(requests(kCode).size(), 1u);
    // After the failed reply the screen stays on the hot list.
    EXPECT_EQ(search->chooseStateIndex, 0);
    tapRow("禾丰成长股票D");
    EXPECT_TRUE(waitFor([&] { return requests("/m/archives/fund/000004").size() == 1u; }));
    // The tap opens the fund of the row that was shown, and no fund from the failed search.
    EXPECT_EQ(requests("/m/archives/fund/000007").size(), 0u);
}

TEST_F(FundSearchTest, AFailedHotListLeavesTheHitsOpeningTheirOwnFunds) {
    open();
    type("货币");
    ASSERT_EQ(search->chooseStateIndex, 1);
    ASSERT_FALSE(search->dataArray.empty());
    auto hit = std::dynamic_pointer_cast<QVMSearchFundModel>(search->dataArray.front());
    ASSERT_TRUE(hit);
    const size_t hotAsked = requests(kHot).size();
    // The next hot-list request fails with HTTP 500.
    service().state().forceHTTPStatus(kHot, 500);
    // Emptying the field sends one hot-list request.
    clear();
    ASSERT_EQ(requests(kHot).size(), hotAsked + 1);
    // The hits still show, and the tap reads them.
    EXPECT_EQ(search->chooseStateIndex, 1);
    auto cell = std::dynamic_pointer_cast<QVMSearchDefaultCell>(search->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(UIDriver::tap(cell));
    runFor(1);
    settle();
    EXPECT_TRUE(waitFor([&] { return requests("/m/archives/fund/" + hit->code).size() == 1u; })) << hit->code;
}

} // namespace
