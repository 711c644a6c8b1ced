#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/base/KKTableViewDataSource.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMVerificationCell.h"
#include "tests/account/AccountFixture.h"

// The password and phone screens on the window's stack, against the stand-in.
class AccountSafetyTest : public AccountScreenTest {
protected:
    void TearDown() override {
        if (held_) service().state().releasePath(held_);
        AccountScreenTest::TearDown();
    }
    // The stand-in keeps the path's replies until releaseHeld().
    void hold(const char* path) {
        held_ = path;
        service().state().holdPath(path);
    }
    // Until the held path has a request waiting.
    void waitHeld() { ASSERT_TRUE(waitFor([&] { return service().state().heldCount(held_) == 1; })); }
    void releaseHeld() {
        service().state().releasePath(held_);
        held_ = nullptr;
    }
    static void typeInto(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        field->setText("");
        ASSERT_TRUE(harness::UIDriver::type(field, text));
    }
    static ui::ViewPtr formButton(const std::shared_ptr<ui::TableView>& table, int row) {
        auto cell = cellAt<QVMButtonCell>(table, row);
        return cell ? cell->authenButton() : nullptr;
    }
    // The card form's last step for a card of 黄河银行, its code typed.
    std::shared_ptr<QVMParentVerifyPhoneViewController> showCardVerification() {
        auto model = std::make_shared<QVMCardInputModel>();
        model->bankModel = QVMBankModel::fromJSON({{"sname", "黄河银行"}, {"channelid", 9013}, {"channelno", "HHB"}});
        model->cardNumber = "9901701234567890";
        model->phone = "13800138000";
        model->deposityCity = "上海市";
        auto verify = std::make_shared<QVMParentVerifyPhoneViewController>();
        verify->model = model;
        show(verify);
        settle();
        cellAt<QVMVerificationCell>(verify->tableView, 1)->verifyField()->setText("123456");
        return verify;
    }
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

private:
    const char* held_ = nullptr;
};
