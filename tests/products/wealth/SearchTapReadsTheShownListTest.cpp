/*
 * Repeats the two failed-request tap checks in a fixture of its own. Its SetUp opens the search
 * screen and settles, so each test starts with the hot list loaded and the field ready. The type
 * and clear helpers change the field, then run the loop briefly and settle. tapRow taps visible
 * text and expects a web page on top. The archive request log is read straight after settling,
 * with no wait.
 */
#include <memory>
#include <string>

#include "platform/testing/UIDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMSearchDefaultCell.h"
#include "products/wealth/QVMSearchFundModel.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "products/wealth/QVMSearchView.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

using harness::UIDriver;

// A failed request never changes what a row opens: the rows and the tap read
// the list the last applied reply filled.
class SearchTapTest : public AppShellTest {
protected:
    static constexpr const char* kCode = QVMFinanceHandler::kCodeSearchPath;
    static constexpr const char* kHot = QVMFinanceHandler::kHotSearchPath;

    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        nav = QVMNavigationController::create(QVMBaseViewController::create());
        window->setRootViewController(nav);
        // The push and settle happen in SetUp, so the tests have no open() call of their own.
        search = QVMSearchFundViewController::create();
        nav->pushViewController(search, false);
        runFor(1);
        settle();
    }
    void TearDown() override {
        settle();
        window->setRootViewController(nullptr);
        search.reset();
        nav.reset();
        window.reset();
        AppShellTest::TearDown();
    }
    void type(const std::string& text) {
        ASSERT_TRUE(UIDriver::type(search->searchView->searchField, text));
        runFor(0.1);
        settle();
    }
    void clear() {
        // Deletes one character at a time until the field is empty; only the empty field asks for
        // the hot list.
        auto field = search->searchView->searchField;
        while (!field->text().empty()) field->deleteBackward();
        runFor(0.1);
        settle();
    }
    // Taps the row that shows the text.
    void tapRow(const std::string& text) {
        EXPECT_TRUE(UIDriver::tapText(text)) << text;
        runFor(1);
        settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController()));
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<QVMSearchFundViewController> search;
};

TEST_F(SearchTapTest, AFailedCodeSearchLeavesTheHotRowsOpeningTheirOwnFunds) {
    // Every code search now fails, so the typed key brings no hits.
    service().state().forceHTTPStatus(kCode, 500);
    type("0");
    ASSERT_EQ(requests(kCode).size(), 1u);
    EXPECT_EQ(search->chooseStateIndex, 0);
    tapRow("禾丰成长股票D");
    // Read at once, not waited for, so the archive request must already be logged once tapRow has
    // settled.
    EXPECT_EQ(requests("/m/archives/fund/000004").size(), 1u);
    EXPECT_EQ(requests("/m/archives/fund/000007").size(), 0u);
}

TEST_F(SearchTapTest, AFailedHotListLeavesTheHitsOpeningTheirOwnFunds) {
    type("货币");
    ASSERT_EQ(search->chooseStateIndex, 1);
    ASSERT_FALSE(search->dataArray.empty());
    auto hit = std::dynamic_pointer_cast<QVMSearchFundModel>(search->dataArray.front());
    ASSERT_TRUE(hit);
    const size_t hotAsked = requests(kHot).size();
    service().state().forceHTTPStatus(kHot, 500);
    // Emptying the field sends one hot-list request, and that request fails.
    clear();
    ASSERT_EQ(requests(kHot).size(), hotAsked + 1);
    // The hits still show, and the tap reads them.
    EXPECT_EQ(search->chooseStateIndex, 1);
    auto cell = std::dynamic_pointer_cast<QVMSearchDefaultCell>(search->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(UIDriver::tap(cell));
    runFor(1);
    settle();
    // The archive path of the hit that was shown before the hot list failed must appear once.
    auto log = requests("/m/archives/fund/" + hit->code);
    EXPECT_EQ(log.size(), 1u) << hit->code;
}

} // namespace
