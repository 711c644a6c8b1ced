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
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMQueryViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/shell/app/AppShellFixture.h"

// The wealth tab with its fixed-term list, in a tab bar beside a second tab,
// against the stand-in.
class QueryListTest : public AppShellTest {
public:
    using Form = std::map<std::string, std::string>;

protected:
    static constexpr const char* kListPath = QVMFinanceHandler::kTPKQueryListPath;

    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        settle();
        if (window) window->setRootViewController(nullptr);
        list.reset();
        wealth.reset();
        nav.reset();
        tabs.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // Shows the wealth tab; `wait` lets its first load end.
    void show(bool wait = true) {
        wealth = QVMFinanceComponentViewController::create();
        nav = QVMNavigationController::create(wealth);
        tabs = ui::TabBarController::create();
        tabs->setViewControllers({nav, QVMNavigationController::create(QVMBaseViewController::create())});
        window->setRootViewController(tabs);
        list = wealth->queryVC();
        if (wait) settle();
    }

    std::shared_ptr<ui::TableView> table() { return list->myTableView(); }

    // The form of every list request since the last call.
    std::vector<Form> listRequests() {
        std::vector<Form> out;
        auto log = requests(kListPath);
        for (size_t i = seen_; i < log.size(); ++i) out.emplace_back(log[i].params.begin(), log[i].params.end());
        seen_ = log.size();
        return out;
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
    std::shared_ptr<QVMFinanceComponentViewController> wealth;
    std::shared_ptr<QVMQueryViewController> list;

private:
    size_t seen_ = 0;
};
