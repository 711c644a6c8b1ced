#pragma once

#include <memory>

#include "mine/page/QVMMineViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/UIDriver.h"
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
    void tapAndSettle(const ui::ViewPtr& view) {
        ASSERT_TRUE(harness::UIDriver::tap(view));
        settle();
        runFor(1);
        settle();
    }
};
