/*
 * Builds the fund list screen as the first tab of a two-tab controller inside a fresh key window,
 * on top of the app-shell fixture. show() must run before any helper that reads list or table().
 * TearDown settles pending work, detaches the root, and drops the controllers from the list
 * outwards to the window before the base teardown runs. listRequests reads the base fixture's
 * request log for the list path and remembers how far it has read, so each call returns only new
 * forms. The other helpers drive the table and the drop-down filter bar as a user would.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/UIDriver.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMFundCell.h"
#include "products/wealth/QVMFundViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/shell/app/AppShellFixture.h"

// The fund list as the root of a tab beside a second tab, against the stand-in.
class FundListTest : public AppShellTest {
public:
    using Form = std::map<std::string, std::string>;

protected:
    static constexpr const char* kListPath = QVMFinanceHandler::kFundListPath;

    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        // Settling first lets queued work finish while the controllers still exist; detaching the
        // root before the resets keeps the window from holding the tab controller.
        settle();
        if (window) window->setRootViewController(nullptr);
        list.reset();
        nav.reset();
        tabs.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // Passing false leaves the first load unsettled, so a test can act on the screen before its
    // first page answers.
    void show(bool wait = true) {
        list = QVMFundViewController::create();
        nav = QVMNavigationController::create(list);
        tabs = ui::TabBarController::create();
        // The second tab holds a bare base controller, so the tab bar has another tab to switch
        // to.
        tabs->setViewControllers({nav, QVMNavigationController::create(QVMBaseViewController::create())});
        window->setRootViewController(tabs);
        if (wait) settle();
    }

    std::shared_ptr<ui::TableView> table() { return list->myTableView(); }

    // The form of every list request since the last call.
    std::vector<Form> listRequests() {
        std::vector<Form> out;
        auto log = requests(kListPath);
        // seen_ indexes the whole log. With 3 entries logged and seen_ at 1, forms 1 and 2 are
        // returned and seen_ becomes 3.
        for (size_t i = seen_; i < log.size(); ++i) out.emplace_back(log[i].params.begin(), log[i].params.end());
        seen_ = log.size();
        return out;
    }

    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (const auto& f : list->dataArray) out.push_back(f->fundCode);
        return out;
    }

    std::shared_ptr<QVMFundCell> cellOf(int section) {
        // The row is scrolled to and laid out before it is asked for, so the table has a cell for
        // it. The result is null if that cell is not a QVMFundCell.
        table()->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::None, false);
        table()->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVMFundCell>(table()->cellForRowAtIndexPath({section, 0}));
    }

    void pullPastTheEnd() {
        auto t = table();
        // end is the offset that shows the last screenful, clamped at 0 when the content is
        // shorter than the view. For example, a content height of 1500 and a bounds height of 600
        // give 900. The upward drag of 120 then pulls past the end.
        const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
        t->setContentOffset({0, end});
        harness::UIDriver::drag(t, {0, -120});
        runFor(1);
        settle();
    }

    // Picks an item of a filter menu as a user does.
    void pick(int section, const std::string& item) {
        // Opening the menu and waiting a second lets its rows appear before the tap; the assert
        // message names the item that was not found.
        list->dropDownView()->toggleMenuAtIndex(section);
        runFor(1);
        ASSERT_TRUE(harness::UIDriver::tapText(item)) << item;
    }

    // The titles of a menu as the bar lists them.
    std::vector<std::string> menu(int section) {
        std::vector<std::string> out;
        auto& dd = *list->dropDownView();
        // Rows are read through the controller's own data-source methods rather than from views,
        // so the menu need not be open.
        const int rows = list->numberOfRowsInSection(dd, section);
        for (int r = 0; r < rows; ++r) out.push_back(list->itemForRowAtIndexPath(dd, {section, r})->title);
        return out;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<QVMFundViewController> list;

private:
    // Number of list-path log entries that listRequests has already returned.
    size_t seen_ = 0;
};
