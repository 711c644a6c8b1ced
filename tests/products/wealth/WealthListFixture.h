#pragma once

#include <algorithm>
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
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMFundCell.h"
#include "products/wealth/QVMFundViewController.h"
#include "products/wealth/QVMQueryViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/shell/app/AppShellFixture.h"

// A list of the wealth tab in a tab bar beside a second tab, against the
// stand-in; `listPath` is the endpoint of its pages.
template <typename List>
class WealthListTest : public AppShellTest {
public:
    using Form = std::map<std::string, std::string>;

protected:
    explicit WealthListTest(const char* listPath) : listPath_(listPath) {}

    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        settle();
        if (window) window->setRootViewController(nullptr);
        list.reset();
        nav.reset();
        tabs.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // Puts `root` in the first tab; `wait` lets the first load end.
    void showInTabs(const std::shared_ptr<QVMBaseViewController>& root, bool wait) {
        nav = QVMNavigationController::create(root);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({nav, QVMNavigationController::create(QVMBaseViewController::create())});
        window->setRootViewController(tabs);
        if (wait) settle();
    }

    std::shared_ptr<ui::TableView> table() { return list->myTableView(); }

    // The form of every list request since the last call.
    std::vector<Form> listRequests() {
        std::vector<Form> out;
        auto log = requests(listPath_);
        for (size_t i = seen_; i < log.size(); ++i) out.emplace_back(log[i].params.begin(), log[i].params.end());
        seen_ = log.size();
        return out;
    }

    // Scrolls to the end and pulls past it.
    void pullPastTheEnd() {
        auto t = table();
        const double end = std::max(0.0, t->contentSize().height - t->bounds().height());
        t->setContentOffset({0, end});
        harness::UIDriver::drag(t, {0, -120});
        runFor(1);
        settle();
    }

    // Picks an item of a filter menu as a user does.
    void pick(int section, const std::string& item) {
        list->dropDownView()->toggleMenuAtIndex(section);
        runFor(1);
        ASSERT_TRUE(harness::UIDriver::tapText(item)) << item;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TabBarController> tabs;
    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<List> list;

private:
    const char* listPath_;
    size_t seen_ = 0;
};

// The fund list as the root of its tab.
class FundListTest : public WealthListTest<QVMFundViewController> {
protected:
    static constexpr const char* kListPath = QVMFinanceHandler::kFundListPath;

    FundListTest() : WealthListTest(kListPath) {}

    void show(bool wait = true) {
        list = QVMFundViewController::create();
        showInTabs(list, wait);
    }

    std::vector<std::string> codes() const {
        std::vector<std::string> out;
        for (const auto& f : list->dataArray) out.push_back(f->fundCode);
        return out;
    }

    std::shared_ptr<QVMFundCell> cellOf(int section) {
        table()->scrollToRowAtIndexPath({section, 0}, ui::TableViewScrollPosition::None, false);
        table()->layoutIfNeeded();
        return std::dynamic_pointer_cast<QVMFundCell>(table()->cellForRowAtIndexPath({section, 0}));
    }

    // The titles of a menu as the bar lists them.
    std::vector<std::string> menu(int section) {
        std::vector<std::string> out;
        auto& dd = *list->dropDownView();
        const int rows = list->numberOfRowsInSection(dd, section);
        for (int r = 0; r < rows; ++r) out.push_back(list->itemForRowAtIndexPath(dd, {section, r})->title);
        return out;
    }
};

// The wealth tab with its fixed-term list.
class QueryListTest : public WealthListTest<QVMQueryViewController> {
protected:
    static constexpr const char* kListPath = QVMFinanceHandler::kTPKQueryListPath;

    QueryListTest() : WealthListTest(kListPath) {}

    void TearDown() override {
        wealth.reset();
        WealthListTest::TearDown();
    }

    // Shows the wealth tab; `wait` lets its first load end.
    void show(bool wait = true) {
        wealth = QVMFinanceComponentViewController::create();
        showInTabs(wealth, false);
        list = wealth->queryVC();
        if (wait) settle();
    }

    // The names of the products in the list, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : list->tpkDataArray) out.push_back(p->contractName);
        return out;
    }

    std::shared_ptr<QVMFinanceCell> cellOf(int section) {
        return std::dynamic_pointer_cast<QVMFinanceCell>(table()->cellForRowAtIndexPath({section, 0}));
    }

    std::shared_ptr<QVMFinanceComponentViewController> wealth;
};
