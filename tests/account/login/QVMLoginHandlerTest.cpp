/*
 * Checks the requests that QVMLoginHandler's static calls send to the test service, and what their
 * callbacks receive. Each case is a lambda that takes the response block, so run() can start any
 * call, wait for its single callback and return the collected result. The request log is cleared
 * per case so that the path filter finds only that case's request. Form posts first fetch a form
 * token; withoutTokenValues overwrites the token's changing value before comparison. Forcing that
 * token request to fail shows that the form itself is never sent.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/login/QVMLoginHandler.h"
#include "tests/core/network/ClientFixture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Call = std::function<void(QVMResponseBlock)>;
// Written over every token value that was sent, so expected parameter lists stay fixed whatever
// token the service issued.
const std::string kTokenValue = "<token>";

struct Case {
    const char* name;
    Call call;
    const char* path;
    // As they arrive (the form is written in key order); "<token>" stands for the form token.
    Pairs params;
};

class LoginHandlerTest : public ClientTest {
protected:
    // Runs the operation; the callback's result and the one request it sent to `path`.
    Result run(const Call& call) {
        // Held by a shared pointer so the collecting callback can fill it after call() returns.
        auto out = std::make_shared<Result>();
        call(collect(out));
        // A failed wait is recorded, but the result is still returned so the case's own checks
        // report what did arrive.
        EXPECT_TRUE(waitAll({out}));
        // Lets work queued after the callback finish before the request log is read.
        runUntilIdle();
        return *out;
    }

    static Pairs withoutTokenValues(Pairs params) {
        // Only the value under QVMHandler::kTokenKey changes; the token-name pair is compared as
        // it was sent.
        for (auto& [key, value] : params)
            if (key == QVMHandler::kTokenKey) value = kTokenValue;
        return params;
    }
};

const std::string kPhone = "13800138000";

TEST_F(LoginHandlerTest, EachRequestSendsItsPathAndParameters) {
    using H = QVMLoginHandler;
    // Login and registration passwords are expected hashed with ext::toMD5, and the trade password
    // is hashed the same way.
    const std::string pw = ext::toMD5("abc123456");
    const std::string trade = ext::toMD5("147258");
    // A captcha of "" still sends verifyCode, while std::nullopt leaves it out. Purpose 7 has no
    // template, so that SMS request omits codetype. Voice sends sendType 1 where SMS sends 0.
    const std::vector<Case> cases = {
        {"login", [](auto b) { H::loginWithUserName("harvest", "abc123456", "", b); }, "/app/appLogin",
         {{"loginID", "harvest"}, {"password", pw}, {"verifyCode", ""}}},
        {"login without captcha", [](auto b) { H::loginWithUserName("harvest", "abc123456", std::nullopt, b); },
         "/app/appLogin", {{"loginID", "harvest"}, {"password", pw}}},
        {"sms", [](auto b) { H::getVerifyCode(kPhone, QVMVerifyPurposeFindLoginPassword, b); },
         "/ucenter/user/sendValidCode", {{"codetype", "206"}, {"mobileno", kPhone}, {"sendType", "0"}}},
        {"voice", [](auto b) { H::getVerifyVoiceCode(kPhone, QVMVerifyPurposeBindPhone, b); },
         "/ucenter/user/sendValidCode", {{"codetype", "207"}, {"mobileno", kPhone}, {"sendType", "1"}}},
        {"sms, unknown purpose", [](auto b) { H::getVerifyCode(kPhone, 7, b); }, "/ucenter/user/sendValidCode",
         {{"mobileno", kPhone}, {"sendType", "0"}}},
        {"verify", [](auto b) { H::verifyCode(kPhone, "123456", QVMVerifyPurposeResetTradePassword, b); },
         "/ucenter/user/verifyValidCode", {{"codetype", "253"}, {"mobileno", kPhone}, {"validCode", "123456"}}},
        {"verify, no code", [](auto b) { H::verifyCode(kPhone, std::nullopt, QVMVerifyPurposeRegister, b); },
         "/ucenter/user/verifyValidCode", {{"codetype", "201"}, {"mobileno", kPhone}}},
        {"register", [](auto b) { H::registerUser("13900139000", "abc123456", "123456", b); }, "/mapi/user/register",
         {{"bizSource", "ZOQ_APP_IOS"},
          {"mcode", "123456"},
          {"mobileno", "13900139000"},
          {"password", pw},
          {"wqz.token", kTokenValue},
          {"wqz.token.name", "wqzToken"}}},
        {"forgotten password", [](auto b) { H::forgetPasswordWithPhone(kPhone, "abc123456", "", b); },
         "/mapi/user/forgetLoginPwd",
         {{"mobileno", kPhone}, {"password", pw}, {"validCode", ""}, {"wqz.token", kTokenValue}, {"wqz.token.name", "wqzToken"}}},
        {"new phone", [](auto b) { H::modifyOldPhoneToNewPhone("13900139000", "123456", b); }, "/mapi/user/modifyMobile",
         {{"newmobileno", "13900139000"}, {"validcode", "123456"}, {"wqz.token", kTokenValue}, {"wqz.token.name", "wqzToken"}}},
        {"new phone by trade password",
         [trade](auto b) { H::modifyByTradePasswordToNewPhone("13900139000", "123456", trade, b); }, "/mapi/user/resetMobile",
         {{"newmobileno", "13900139000"},
          {"password", trade},
          {"validcode", "123456"},
          {"wqz.token", kTokenValue},
          {"wqz.token.name", "wqzToken"}}},
        {"bind", [](auto b) { H::mobileBind(kPhone, "123456", b); }, "/mapi/user/mobileBind",
         {{"mobileno", kPhone}, {"validCode", "123456"}, {"wqz.token", kTokenValue}, {"wqz.token.name", "wqzToken"}}},
        {"trade password", [](auto b) { H::resetTradePwd("147258", std::nullopt, b); }, "/mapi/user/resetTradePwd",
         {{"newpassword", trade}, {"wqz.token", kTokenValue}, {"wqz.token.name", "wqzToken"}}},
        {"passport, logged out", [](auto b) { H::getCookieWithBlock(b); }, "/app/passport", {}},
    };
    for (const auto& c : cases) {
        // Clearing the log per case stops requests(c.path) from counting an earlier case on the
        // same path, such as the three cases that post to sendValidCode.
        service().state().clearRequestLog();
        auto result = run(c.call);
        // Every call must answer exactly once.
        EXPECT_EQ(result.calls, 1) << c.name;
        auto sent = requests(c.path);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(withoutTokenValues(sent[0].params), c.params) << c.name;
    }
}

TEST_F(LoginHandlerTest, PurposesMapToTheirTemplates) {
    // Purposes 2, 3, 4 and 6 share one template. Purposes 7, 9 and −1 have none and give
    // std::nullopt, which is why the unknown-purpose case above omits codetype.
    const std::vector<std::pair<QVMVerifyPurpose, std::optional<long>>> table = {
        {0, 201}, {1, 206}, {2, 207}, {3, 207}, {4, 207}, {5, 253}, {6, 207}, {7, std::nullopt}, {9, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [purpose, type] : table) EXPECT_EQ(QVMLoginHandler::codeTypeForPurpose(purpose), type) << purpose;
}

TEST_F(LoginHandlerTest, AFailedFormTokenEndsTheFormInItsDomain) {
    using H = QVMLoginHandler;
    const std::vector<std::tuple<const char*, Call, const char*>> forms = {
        {"/mapi/user/register", [](auto b) { H::registerUser(kPhone, "abc123456", "123456", b); }, "登录失败"},
        {"/mapi/user/forgetLoginPwd", [](auto b) { H::forgetPasswordWithPhone(kPhone, "abc123456", "1", b); }, "修改手机号失败"},
        {"/mapi/user/modifyMobile", [](auto b) { H::modifyOldPhoneToNewPhone(kPhone, "1", b); }, "修改手机号失败"},
        {"/mapi/user/resetMobile", [](auto b) { H::modifyByTradePasswordToNewPhone(kPhone, "1", "x", b); }, "修改手机号失败"},
        {"/mapi/user/mobileBind", [](auto b) { H::mobileBind(kPhone, "1", b); }, "修改手机号失败"},
        {"/mapi/user/resetTradePwd", [](auto b) { H::resetTradePwd("147258", "1", b); }, "修改手机号失败"},
    };
    for (const auto& [path, call, domain] : forms) {
        // Set again on each pass so that every form meets a failing token request.
        service().state().forceEnvelopeCode(QVMHandler::kFormTokenPath, 1001, 1, "refused");
        auto result = run(call);
        EXPECT_EQ(result.calls, 1) << path;
        // The failure reaches the callback as a null reply plus an error with code −1. Its domain
        // string depends on the form: register uses its own, and the other five share one.
        EXPECT_TRUE(result.reply.is_null()) << path;
        ASSERT_TRUE(result.error) << path;
        EXPECT_EQ(result.error->domain, domain) << path;
        EXPECT_EQ(result.error->code, -1) << path;
        // No request to the form's own path shows the handler stopped after the token step.
        EXPECT_TRUE(requests(path).empty()) << path;
    }
}

TEST_F(LoginHandlerTest, PassportSendsTheSessionButNeverLogsItsToken) {
    // The user is logged in first, so the passport request carries the session's access token and
    // user id, unlike the logged-out case, which sends no parameters.
    auto session = logIn();
    run([](auto b) { QVMLoginHandler::getCookieWithBlock(b); });
    auto sent = requests("/app/passport");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params, (Pairs{{"accessToken", session.accessToken}, {"passportId", session.userId}}));
    // The logs must name the call but never contain the token value.
    EXPECT_EQ(allLogs().find(session.accessToken), std::string::npos) << allLogs();
    EXPECT_NE(allLogs().find("getCookieWithBlock"), std::string::npos);
}

} // namespace
