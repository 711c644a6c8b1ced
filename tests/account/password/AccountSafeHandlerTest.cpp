/*
 * Drives QVMAccountSafeHandler and QVMPhoneAuthenHandler against the test service and checks what
 * each request sends and what comes back. The run helper wraps one handler call, waits until its
 * block fires and requires that it fires exactly once. formCases describes the four password forms
 * as data, so the token, hashing and failure tests loop over the same paths, send calls and
 * expected MD5 fields. Tests that need a user call logIn first, and the service's demo user holds
 * the hashes that the server-side checks compare against.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using nlohmann::json;

class AccountSafeHandlerTest : public AccountSafetyTest {
protected:
    // Runs one request and waits for its single answer.
    Result run(const std::function<void(QVMResponseBlock)>& send) {
        // The result lives in a shared_ptr so the block returned by collect can still write into
        // it after this frame; waitAll watches the same pointer.
        auto out = std::make_shared<Result>();
        send(collect(out));
        EXPECT_TRUE(waitAll({out}));
        // settle lets any work queued behind the answer finish before the count is checked, so a
        // second, late call to the block shows up as calls == 2.
        settle();
        EXPECT_EQ(out->calls, 1);
        return *out;
    }

    // Each test gets fresh handlers; the phone handler is used only for checkPassword.
    std::shared_ptr<QVMAccountSafeHandler> safe = std::make_shared<QVMAccountSafeHandler>();
    std::shared_ptr<QVMPhoneAuthenHandler> phone = std::make_shared<QVMPhoneAuthenHandler>();
};

// One password form: the label for SCOPED_TRACE, the path its request is recorded under, how to
// send it through either handler, and the field names with the hashes they must carry.
struct FormCase {
    const char* name;
    const char* path;
    std::function<void(QVMAccountSafeHandler&, QVMPhoneAuthenHandler&, QVMResponseBlock)> send;
    std::vector<std::pair<const char*, std::string>> fields;  // the MD5 fields sent
};

// The old passwords match the demo user's stored hashes (abc123456 for login, 147258 for trade),
// so every case is accepted; the login case leaves the login password at Harvest2026.
std::vector<FormCase> formCases() {
    return {
        {"login password", QVMAccountSafeHandler::kResetLoginPwdPath,
         [](auto& s, auto&, auto block) { s.modifyLoginPassword("abc123456", "Harvest2026", block); },
         {{"password", ext::toMD5("abc123456")}, {"newpassword", ext::toMD5("Harvest2026")}}},
        {"trade password", QVMAccountSafeHandler::kModifyTradePwdPath,
         [](auto& s, auto&, auto block) { s.modifyTradePassword("147258", "258369", block); },
         {{"password", ext::toMD5("147258")}, {"newpassword", ext::toMD5("258369")}}},
        {"first trade password", QVMAccountSafeHandler::kSetTradePasswordPath,
         [](auto& s, auto&, auto block) { s.firstSettingTradePassword("369258", block); },
         {{"password", ext::toMD5("369258")}}},
        {"trade password check", QVMPhoneAuthenHandler::kCheckPasswordPath,
         [](auto&, auto& p, auto block) { p.checkPassword("147258", block); },
         {{"password", ext::toMD5("147258")}}},
    };
}

// Each form must first fetch a new form token, then send only hashed fields plus that token; the
// typed text must appear nowhere in the body.
TEST_F(AccountSafeHandlerTest, FormsSendHashesWithASpentTokenAndNeverTheTypedText) {
    logIn();
    for (const auto& c : formCases()) {
        SCOPED_TRACE(c.name);
        // The first setting needs a certified user without a trade password.
        const bool first = std::string(c.path) == QVMAccountSafeHandler::kSetTradePasswordPath;
        // Setting the trade hash before every case makes the order irrelevant: the trade change to
        // 258369 would otherwise make the later check of 147258 fail, and the first setting needs
        // an empty hash.
        demoUser().tradePasswordMD5 = first ? "" : ext::toMD5("147258");
        // Counting token requests before and after the call proves that each form fetches one
        // fresh token.
        const size_t tokens = requests(QVMHandler::kFormTokenPath).size();
        Result r = run([&](QVMResponseBlock block) { c.send(*safe, *phone, block); });
        EXPECT_FALSE(r.error) << r.reply.dump();
        EXPECT_EQ(requests(QVMHandler::kFormTokenPath).size(), tokens + 1);
        auto sent = requests(c.path);
        ASSERT_EQ(sent.size(), 1u);
        for (const auto& [field, value] : c.fields) EXPECT_EQ(sent[0].param(field), value) << field;
        EXPECT_FALSE(sent[0].param("wqz.token").empty());
        EXPECT_EQ(sent[0].param("wqz.token.name"), "wqzToken");
        // Every case's plain passwords are searched for, not only this case's, so no form leaks
        // another form's text either.
        for (const char* plain : {"abc123456", "Harvest2026", "147258", "258369", "369258"})
            EXPECT_EQ(sent[0].body.find(plain), std::string::npos) << plain;
    }
    // After the loop the login change has stuck, and the trade hash is the 147258 set before the
    // last case, because the check does not change it.
    EXPECT_EQ(demoUser().passwordMD5, ext::toMD5("Harvest2026"));
    EXPECT_EQ(demoUser().tradePasswordMD5, ext::toMD5("147258"));
    // Neither the passwords nor their hashes reach the log.
    const std::string logs = allLogs();
    // Both the plain text and its MD5 are searched for, so hashing a password before logging it
    // still fails the test.
    for (const char* plain : {"abc123456", "Harvest2026", "147258", "258369", "369258"}) {
        EXPECT_EQ(logs.find(plain), std::string::npos) << plain;
        EXPECT_EQ(logs.find(ext::toMD5(plain)), std::string::npos) << plain;
    }
}

// With the token fetch forced to fail, the handler reports the token's error and never sends the
// form.
TEST_F(AccountSafeHandlerTest, AFailedTokenStepSendsNothing) {
    logIn();
    for (const auto& c : formCases()) {
        SCOPED_TRACE(c.name);
        // The envelope code is forced on the token path only; the form path is left alone, so an
        // empty request list proves that the handler stopped.
        service().state().forceEnvelopeCode(QVMHandler::kFormTokenPath, 1005, 1, "系统繁忙");
        Result r = run([&](QVMResponseBlock block) { c.send(*safe, *phone, block); });
        ASSERT_TRUE(r.error);
        // The error keeps the token step's domain and code, and the reply stays null because there
        // is no form reply.
        EXPECT_EQ(r.error->domain, "refreshToken error");
        EXPECT_EQ(r.error->code, 1005);
        EXPECT_TRUE(r.reply.is_null());
        EXPECT_TRUE(requests(c.path).empty());
    }
}

// Server-side rules: wrong old passwords, a first setting over an existing one, a user without
// real-name data, and no session.
TEST_F(AccountSafeHandlerTest, TheStandInChecksTheOldPasswordsAndTheFirstSetting) {
    logIn();
    // Wrong old passwords are refused with the service's words, and change nothing.
    Result r = run([&](auto block) { safe->modifyLoginPassword("wrong-password", "Harvest2026", block); });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "原密码错误");
    r = run([&](auto block) { safe->modifyTradePassword("000000", "258369", block); });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "原交易密码错误");
    r = run([&](auto block) { phone->checkPassword("000000", block); });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "交易密码错误");
    // The three refusals leave both hashes at their starting values.
    EXPECT_EQ(demoUser().passwordMD5, ext::toMD5("abc123456"));
    EXPECT_EQ(demoUser().tradePasswordMD5, ext::toMD5("147258"));

    // A set trade password is never replaced by a first setting.
    r = run([&](auto block) { safe->firstSettingTradePassword("369258", block); });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "交易密码已设置");
    EXPECT_EQ(demoUser().tradePasswordMD5, ext::toMD5("147258"));

    // Not certified: refused; once certified, set, and the overview says so.
    QVMUser::sharedUser()->quitLogin();
    // The newbie starts without real-name data and, as the overview then shows, without a trade
    // password.
    logInNewbie();
    r = run([&](auto block) { safe->firstSettingTradePassword("369258", block); });
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.reply["msg"], "请先完成实名认证");
    loadOverview();
    EXPECT_FALSE(QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting());
    // Writing the name and ID number straight into the service's user record certifies the newbie
    // without going through the form.
    newbieUser().realName = "赵六";
    newbieUser().idNumber = "110102198512120033";
    r = run([&](auto block) { safe->firstSettingTradePassword("369258", block); });
    EXPECT_FALSE(r.error) << r.reply.dump();
    loadOverview();
    EXPECT_TRUE(QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting());
    // Without a session nothing is changed.
    QVMUser::sharedUser()->quitLogin();
    r = run([&](auto block) { safe->modifyLoginPassword("abc123456", "Harvest2026", block); });
    EXPECT_TRUE(r.error);
    // The old password was right, so the unchanged hash shows that the missing session alone
    // blocked the change.
    EXPECT_EQ(newbieUser().passwordMD5, ext::toMD5("abc123456"));
}

// Each row builder fills dataArray with one section for its screen class; the expected rows give
// each row's cell class and height.
TEST_F(AccountSafeHandlerTest, RowBuildersReplaceTheirOneSection) {
    const auto& input = QVMPasswordInputCell::classInfo();
    const auto& button = QVMButtonCell::classInfo();
    const auto& info = QVMRealNameAuthenticatingInfoCell::classInfo();
    const auto& normal = QVMLoginNormalCell::classInfo();
    struct Builder {
        std::function<void(QVMAccountSafeHandler&)> build;
        const fnd::ClassInfo* screen;
        std::vector<RowSpec> rows;
    };
    // Both modes of getModifyPasswordInfo build the same rows on the same screen class; only the
    // first-setting builder starts with an info row.
    const std::vector<Builder> builders = {
        {[](auto& h) { h.getModifyPasswordInfo(false); }, &screen::QVMModifyLoginPasswordViewController(),
         {{&input, 50}, {&input, 50}, {&button, 80}}},
        {[](auto& h) { h.getModifyPasswordInfo(true); }, &screen::QVMModifyLoginPasswordViewController(),
         {{&input, 50}, {&input, 50}, {&button, 80}}},
        {[](auto& h) { h.getTradePasswordInfo(); }, &screen::QVMTradePasswordViewController(),
         {{&normal, 53}, {&normal, 53}}},
        {[](auto& h) { h.getSettingTradePasswordInfo(); }, &screen::QVMResetTradePasswordViewController(),
         {{&info, 60}, {&input, 50}, {&button, 80}}},
    };
    for (size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(i);
        // Built twice: the second run replaces the first.
        builders[i].build(*safe);
        // Building twice catches a builder that appends a second section instead of replacing
        // dataArray.
        builders[i].build(*safe);
        expectOneSection(safe->dataArray, *builders[i].screen, builders[i].rows);
    }
}

} // namespace
