/*
 * Tests the modify-password screen, the first trade password screen, the password input row and
 * the trade password management page against the service. openModify shows the modify screen in
 * login mode, or in trade mode when fromVC carries the trade purpose. modify types into rows 0 and
 * 1, taps the button in row 2 and then calls settle, so the request and its message finish before
 * any check. Messages are read with lastShown and cleared between cases, so each check sees only
 * its own. The modify screen leaves on success, so reset returns to the root before the next
 * round.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMModifyLoginPasswordViewController.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/password/QVMTradePasswordViewController.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

class PasswordScreensTest : public AccountSafetyTest {
protected:
    std::shared_ptr<QVMModifyLoginPasswordViewController> openModify(bool trade) {
        auto screen = std::make_shared<QVMModifyLoginPasswordViewController>();
        // Without fromVC the screen stays in login mode.
        if (trade) screen->fromVC = QVMVerifyPurposeModifyTradePassword;
        return show(screen);
    }
    static void fill(const std::shared_ptr<ui::TableView>& table, int row, const std::string& text) {
        auto field = cellAt<QVMPasswordInputCell>(table, row)->inputTextField();
        // The field is cleared first because it keeps its text between cases; an empty text skips
        // typing and leaves the field empty.
        field->setText("");
        if (!text.empty()) {
            ASSERT_TRUE(UIDriver::type(field, text));
        }
    }
    void modify(const std::shared_ptr<QVMModifyLoginPasswordViewController>& screen, const std::string& old,
                const std::string& fresh) {
        fill(screen->tableView, 0, old);
        fill(screen->tableView, 1, fresh);
        tapFormButton(screen->tableView, 2);
        settle();
    }
    // Pops back to the first screen and lets the messages go.
    void reset() {
        stack->popToRootViewControllerAnimated(false);
        // runFor(2) gives pending messages time to go before the next round starts.
        runFor(2);
    }
};

// The length checks run on the screen before any request is sent, and the old password is checked
// before the new one.
TEST_F(PasswordScreensTest, TheModifyScreenChecksTheOldPasswordFirst) {
    logIn();
    auto screen = openModify(false);
    EXPECT_EQ(screen->title(), "修改登录密码");
    EXPECT_EQ(cellAt<QVMButtonCell>(screen->tableView, 2)->authenButton()->currentTitle(), "确定");
    // 20 is the top of the 6-20 range; 21 is one over.
    const std::string twenty(20, 'a'), longer(21, 'a');
    struct Case {
        std::string old, fresh, message;
    };
    const std::vector<Case> cases = {
        {"abc12", "x", "原密码长度应为6-20个字符"},  // the old one first, however short the new one is
        {longer, "Harvest2026", "原密码长度应为6-20个字符"},
        {"", "Harvest2026", "原密码长度应为6-20个字符"},
        {"abc123456", "abc12", "新密码长度应为6-20个字符"},
        {"abc123456", longer, "新密码长度应为6-20个字符"},
        {"密码密码密码", "新密码新密码新", "原密码错误"},  // six characters pass the check; the service refuses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.old + " / " + c.fresh);
        modify(screen, c.old, c.fresh);
        EXPECT_EQ(lastShown(), c.message);
        // Staying on top shows that a refusal never pops the screen.
        EXPECT_EQ(top(), screen);
        clearMessages();
    }
    // Of the six cases, only the last one reaches the service.
    EXPECT_EQ(requests(QVMAccountSafeHandler::kResetLoginPwdPath).size(), 1u);
    // Twenty characters are taken.
    modify(screen, "abc123456", twenty);
    EXPECT_EQ(lastShown(), "修改登录密码成功");
    EXPECT_EQ(demoUser().passwordMD5, ext::toMD5(twenty));
}

TEST_F(PasswordScreensTest, ModifyRepliesInBothModes) {
    logIn();
    for (bool trade : {false, true}) {
        SCOPED_TRACE(trade);
        const char* path = trade ? QVMAccountSafeHandler::kModifyTradePwdPath : QVMAccountSafeHandler::kResetLoginPwdPath;
        const std::string old = trade ? "147258" : "abc123456";
        auto screen = openModify(trade);
        EXPECT_EQ(screen->title(), trade ? "修改交易密码" : "修改登录密码");

        // A refusal shows the service's words; no reply, or an end with
        // neither reply nor error, shows nothing; the screen stays each time.
        modify(screen, "wrong-one", "258369aa");
        EXPECT_EQ(lastShown(), trade ? "原交易密码错误" : "原密码错误");
        clearMessages();
        service().state().forceHTTPStatus(path, 502);
        modify(screen, old, "258369aa");
        service().state().forceEnvelopeCode(path, -402, 4);
        modify(screen, old, "258369aa");
        // Checked once after both failures: neither of them showed anything.
        EXPECT_TRUE(shown().empty());
        EXPECT_EQ(top(), screen);
        // The trade-modified event is recorded only on success, and only in trade mode.
        EXPECT_FALSE(recorded(QVMModifyLoginPasswordViewController::kTradeModifiedEvent));

        modify(screen, old, "258369aa");
        EXPECT_EQ(lastShown(), trade ? "修改交易密码成功" : "修改登录密码成功");
        runFor(1);
        // runFor lets the success pop finish, which leaves the root on top.
        EXPECT_EQ(top(), root);
        EXPECT_EQ(recorded(QVMModifyLoginPasswordViewController::kTradeModifiedEvent), trade);
        EXPECT_EQ(trade ? demoUser().tradePasswordMD5 : demoUser().passwordMD5, ext::toMD5("258369aa"));
        reset();
        // The session: the stand-in refreshed the access token on the way.
        logIn();
    }
}

TEST_F(PasswordScreensTest, TheFirstTradePasswordNeedsSixCharactersAndTheServicesWord) {
    logIn();
    auto screen = show(std::make_shared<QVMResetTradePasswordViewController>());
    int successes = 0;
    // Counts setTradeSuccess calls to prove that failures never trigger it.
    screen->setTradeSuccess = [&successes] { ++successes; };
    EXPECT_EQ(screen->title(), "设置交易密码");
    EXPECT_EQ(cellAt<QVMRealNameAuthenticatingInfoCell>(screen->tableView, 0)->InfoLabel()->text(),
              "交易密码用于资金交易和重要信息变更时使用(非银行卡密码)");
    EXPECT_EQ(cellAt<QVMPasswordInputCell>(screen->tableView, 1)->leftLabel()->text(), "新密码");
    EXPECT_EQ(cellAt<QVMButtonCell>(screen->tableView, 2)->authenButton()->currentTitle(), "确定");
    auto confirm = [&](const std::string& password) {
        fill(screen->tableView, 1, password);
        tapFormButton(screen->tableView, 2);
        settle();
    };
    constexpr const char* path = QVMAccountSafeHandler::kSetTradePasswordPath;

    // Five characters are refused on the screen, and nothing is sent.
    confirm("12345");
    EXPECT_EQ(lastShown(), "密码必须大于6位");
    EXPECT_TRUE(requests(path).empty());
    clearMessages();

    // The demo user has one: the service's refusal.
    confirm("123456");
    EXPECT_EQ(lastShown(), "交易密码已设置");
    clearMessages();
    // No reply, and an end with neither reply nor error: a failure, never a success.
    service().state().forceHTTPStatus(path, 502);
    confirm("123456");
    EXPECT_EQ(lastShown(), "设置密码失败");
    clearMessages();
    service().state().forceEnvelopeCode(path, -402, 4);
    confirm("123456");
    EXPECT_EQ(lastShown(), "设置密码失败");
    clearMessages();
    EXPECT_EQ(successes, 0);
    logIn();

    // Six characters and forty are both accepted; the screen stays.
    for (const std::string& password : {std::string("123456"), std::string(40, '7')}) {
        // The hash is cleared each round because the service refuses a first setting when a trade
        // password exists.
        demoUser().tradePasswordMD5.clear();
        confirm(password);
        EXPECT_EQ(lastShown(), "设置密码成功");
        EXPECT_EQ(demoUser().tradePasswordMD5, ext::toMD5(password));
        clearMessages();
    }
    EXPECT_EQ(successes, 2);
    // Unlike the modify screen, this one stays in place after success.
    EXPECT_EQ(top(), screen);

    // A reply without error whose code is not 0 does nothing.
    answer(path, {{"resultCode", 0}, {"retcode", 7}});
    confirm("123456");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(successes, 2);
}

TEST_F(PasswordScreensTest, ThePasswordRowShowsItsTextOnlyOnAskingAndClearsIt) {
    logIn();
    auto screen = openModify(false);
    auto row = cellAt<QVMPasswordInputCell>(screen->tableView, 1);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->leftLabel()->text(), "新密码");
    EXPECT_EQ(row->inputTextField()->placeholder(), "6-20位字母、数字或符号");
    auto old = cellAt<QVMPasswordInputCell>(screen->tableView, 0);
    EXPECT_EQ(old->leftLabel()->text(), "原密码");
    EXPECT_EQ(old->inputTextField()->placeholder(), "请输入密码");

    // The field starts masked with its clear button hidden; typing shows the button.
    EXPECT_TRUE(row->inputTextField()->isSecureTextEntry());
    EXPECT_TRUE(row->closeButton()->isHidden());
    ASSERT_TRUE(UIDriver::type(row->inputTextField(), "secret1"));
    EXPECT_FALSE(row->closeButton()->isHidden());
    // Each tap on the eye toggles the masking and its image, and the text survives both taps.
    ASSERT_TRUE(UIDriver::tap(row->secureButton()));
    EXPECT_FALSE(row->inputTextField()->isSecureTextEntry());
    EXPECT_EQ(row->secureButton()->currentImage(), gfx::Image::named("eye-open"));
    EXPECT_EQ(row->inputTextField()->text(), "secret1");
    ASSERT_TRUE(UIDriver::tap(row->secureButton()));
    EXPECT_TRUE(row->inputTextField()->isSecureTextEntry());
    EXPECT_EQ(row->secureButton()->currentImage(), gfx::Image::named("eye-close"));
    EXPECT_EQ(row->inputTextField()->text(), "secret1");

    // Clearing empties the field and hides the button again.
    ASSERT_TRUE(UIDriver::tap(row->closeButton()));
    EXPECT_EQ(row->inputTextField()->text(), "");
    EXPECT_TRUE(row->closeButton()->isHidden());
    // Only its own field shows it.
    ASSERT_TRUE(UIDriver::type(old->inputTextField(), "abc"));
    // Typing into the old password row leaves the new row's clear button hidden.
    EXPECT_TRUE(row->closeButton()->isHidden());
}

TEST_F(PasswordScreensTest, TheTradePasswordPageLeadsToChangeOrToTheSMSStep) {
    logIn();
    auto screen = show(std::make_shared<QVMTradePasswordViewController>());
    EXPECT_EQ(screen->title(), "交易密码管理");
    EXPECT_EQ(cellAt<QVMLoginNormalCell>(screen->tableView, 0)->leftLabel()->text(), "修改交易密码");
    EXPECT_EQ(cellAt<QVMLoginNormalCell>(screen->tableView, 1)->leftLabel()->text(), "找回交易密码");

    // Row 0 opens the shared modify screen in trade mode.
    ASSERT_TRUE(UIDriver::tap(screen->tableView->cellForRowAtIndexPath({0, 0})));
    runFor(1);
    auto modify = std::dynamic_pointer_cast<QVMModifyLoginPasswordViewController>(top());
    ASSERT_TRUE(modify);
    EXPECT_TRUE(modify->isTradePassword());
    stack->popViewControllerAnimated(false);
    runFor(1);

    ASSERT_TRUE(UIDriver::tap(screen->tableView->cellForRowAtIndexPath({0, 1})));
    runFor(1);
    auto sms = std::dynamic_pointer_cast<QVMRegisterStepTwoViewController>(top());
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->fromVC, QVMVerifyPurposeResetTradePassword);
    // The SMS step receives the user's phone and the reset purpose.
    EXPECT_EQ(sms->phone, "13800138000");
    stack->popViewControllerAnimated(false);
    runFor(1);

    // Without a phone the row does nothing.
    QVMUser::sharedUser()->setPhone("");
    ASSERT_TRUE(UIDriver::tap(screen->tableView->cellForRowAtIndexPath({0, 1})));
    runFor(1);
    EXPECT_EQ(top(), screen);
}

} // namespace
