#pragma once

#include <memory>
#include <string>

#include "mine/page/QVMMineViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

// The personal page over the mine page (its coach mark seen), on the window's stack.
class PersonalPageTest : public AccountSafetyTest {
protected:
    void SetUp() override {
        AccountSafetyTest::SetUp();
        fnd::UserDefaults::standardUserDefaults()->setBool(true, QVMMineViewController::kShadeShowedKey);
    }
    // The page with its overview in.
    std::shared_ptr<QVMPersonalViewController> openPersonal() {
        showRoot(std::make_shared<QVMMineViewController>());
        auto personal = push(std::make_shared<QVMPersonalViewController>());
        settle();
        return personal;
    }
    // The menu row whose title is `title`, wherever the activity put it.
    static std::shared_ptr<QVMLoginNormalCell> menuRow(const std::shared_ptr<QVMPersonalViewController>& personal,
                                                       const std::string& title) {
        for (auto& cell : personal->tableView->visibleCells())
            if (auto row = std::dynamic_pointer_cast<QVMLoginNormalCell>(cell); row && row->leftLabel()->text() == title)
                return row;
        return nullptr;
    }
    void tapAndSettle(const ui::ViewPtr& view) {
        ASSERT_TRUE(harness::UIDriver::tap(view));
        settle();
        runFor(1);
        settle();
    }
};
