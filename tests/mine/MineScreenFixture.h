#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "mine/personal/QVMServiceContact.h"
#include "platform/foundation/Settings.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/TableView.h"
#include "tests/account/AccountFixture.h"

// Mine pages against the stand-in, on the account screens' window and stack,
// with the contact settings of a build.
class MineScreenTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        auto s = fnd::Settings::shared();
        s->setString(QVMConfig::kHotlineKey, "400-860-1718");
        s->setString(QVMServiceContact::kHotlineDialSetting, "4008601718");
        s->setString(QVMServiceContact::kQQSetting, "800018601");
        s->setString(QVMServiceContact::kEmailSetting, "service@helantong.example");
        s->setString(QVMServiceContact::kWeChatSetting, "禾澜通理财");
        s->setString(QVMServiceContact::kWeiboSetting, "禾澜通官方微博");
    }

    template <class Screen>
    std::shared_ptr<Screen> push() {
        return AccountScreenTest::push(std::make_shared<Screen>());
    }
    using AccountScreenTest::push;

    // A user's tap on the view, then the transitions it starts.
    void tapView(const ui::ViewPtr& view) {
        EXPECT_TRUE(harness::UIDriver::tap(view));
        runFor(1);
    }

    // A pull on the table from its top, then the refresh it starts.
    void pull(const std::shared_ptr<ui::TableView>& table) {
        table->setContentOffset({0, 0});
        harness::UIDriver::drag(table, {0, 120});
        runFor(1);
        settle();
    }

    static void certify() { QVMAccountInfo::sharedAccount()->setIdNumber("110101199001011234"); }

    // The transient messages on the window's stack, oldest first.
    std::vector<std::string> messages() const { return AccountScreenTest::messages(stack); }
};
