#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "shell/base/KKTableViewDataSource.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/account/AccountFixture.h"

// The password and phone screens on the window's stack, against the stand-in.
class AccountSafetyTest : public AccountScreenTest {
protected:
    // The row's cell as its class (null when it is another or not shown).
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(const std::shared_ptr<ui::TableView>& table, int row, int section = 0) {
        return table ? std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({section, row})) : nullptr;
    }
    // Taps the form's button row and waits for what it sent.
    static void tapFormButton(const std::shared_ptr<ui::TableView>& table, int row) {
        auto cell = cellAt<QVMButtonCell>(table, row);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(harness::UIDriver::tap(cell->authenButton()));
    }
    // Pushes the screen on the window's stack and lets its rows show.
    template <class Screen>
    std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
        push(screen);
        runUntilIdle();
        return screen;
    }
    std::vector<std::string> shown() { return messages(stack); }
    std::string lastShown() {
        auto all = shown();
        return all.empty() ? std::string() : all.back();
    }
    // The account info from the stand-in's overview of the logged-in user.
    void loadOverview() {
        QVMMyHandler::refreshAccountInfoWithBlock(nullptr);
        settle();
    }
    // The stand-in answers the path with this body, HTTP 200, from now on.
    void answer(const char* path, const nlohmann::json& reply) {
        service().route("POST", path, [reply](const svc::ServiceRequest&) { return svc::ServiceReply::json(reply); });
    }
    // A builder's result: one section of rows without models on the screen class.
    struct RowSpec {
        const fnd::ClassInfo* cell;
        double height;
    };
    static void expectOneSection(const KKSectionsPtr& sections, const fnd::ClassInfo& screenClass,
                                 const std::vector<RowSpec>& rows) {
        ASSERT_TRUE(sections);
        ASSERT_EQ(sections->size(), 1u);
        const auto& section = sections->front();
        ASSERT_EQ(section.size(), rows.size());
        for (size_t r = 0; r < section.size(); ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(section[r]->cellClass, rows[r].cell);
            EXPECT_EQ(section[r]->flexibleHeight, rows[r].height);
            EXPECT_EQ(section[r]->vcClass, &screenClass);
            EXPECT_FALSE(section[r]->baseModel);
        }
    }
    svc::User& demoUser() { return *service().state().userById("20160001"); }
    svc::User& newbieUser() { return *service().state().userById("20160002"); }
};
