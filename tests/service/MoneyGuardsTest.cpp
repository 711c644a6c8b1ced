// What guards the money: one count of wrong trade passwords per user, posts
// from the API origin only, page sessions that end with their session
// fields, and a captcha host that serves nothing else.
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service/Ledger.h"
#include "tests/service/H5PageClient.h"

namespace {

constexpr const char* kRight = "147258";

class MoneyGuardsTest : public H5PageClientTest {
protected:
    // A native trade-password form of the account screens, with its form token.
    Reply form(const std::string& path, const net::HTTPHeaders& fields, Params params) {
        params.emplace_back("wqz.token.name", "wqzToken");
        params.emplace_back("wqz.token", state().issueFormToken().second);
        return send("POST", path, params, fields);
    }
    Reply checkPassword(const net::HTTPHeaders& fields, const std::string& typed) {
        return form("/mapi/user/checkPassword", fields, {{"password", svc::ServiceState::md5Hex(typed)}});
    }
    Reply buy(const net::HTTPHeaders& fields, const std::string& password) {
        net::CookieStore::shared()->deleteAllCookies();
        return submit(kTermSubmit, open(kTermPay, fields).token(), "1000", password);
    }
    std::string quota() { return listed("Q1ZN+dHBr/MDAx=")["surplusMoney"]; }
};

TEST_F(MoneyGuardsTest, WrongTradePasswordsCountOncePerUserOverPagesFormsAndLogins) {
    const auto first = login(), second = login();
    const std::string locked = svc::Ledger::tradePasswordLockMessage();
    // One wrong guess on a pay page, one on the check of the phone change, the
    // third on the trade-password change of another login: the lock.
    Reply page = buy(first, "111111");
    EXPECT_EQ(page.code(), 2010);
    EXPECT_EQ(page.message(), "交易密码错误，还可输入2次");
    Reply check = checkPassword(second, "222222");
    EXPECT_EQ(check.code(), 2010);
    EXPECT_EQ(check.message(), "交易密码错误");
    Reply change = form("/mapi/user/modifyTradePwd", first,
                        {{"password", svc::ServiceState::md5Hex("333333")},
                         {"newpassword", svc::ServiceState::md5Hex("654321")}});
    EXPECT_EQ(change.code(), 3004);
    EXPECT_EQ(change.message(), locked);

    // Every check of the user now refuses, the right password included, in
    // any login (a new one too), and nothing changes.
    const auto third = login();
    for (const auto* fields : {&first, &second, &third}) {
        Reply c = checkPassword(*fields, kRight);
        EXPECT_EQ(c.code(), 3004);
        EXPECT_EQ(c.message(), locked);
        EXPECT_EQ(buy(*fields, kRight).message(), locked);
    }
    state().recordSMSCode("13900139000", 207);
    Reply phone = form("/mapi/user/resetMobile", third,
                       {{"newmobileno", "13900139000"}, {"validcode", "123456"},
                        {"password", svc::ServiceState::md5Hex(kRight)}});
    EXPECT_EQ(phone.code(), 3004);
    EXPECT_EQ(state().findUser("harvest")->phone, "13800138000");
    EXPECT_EQ(quota(), "120000.00");

    // The lock ends after its time: three new tries, a right one clears them.
    runFor(svc::Ledger::kTradePasswordLockSeconds - 60);
    EXPECT_EQ(checkPassword(login(), kRight).code(), 3004);
    runFor(60);
    const auto fresh = login();
    EXPECT_EQ(buy(fresh, "111111").message(), "交易密码错误，还可输入2次");
    EXPECT_EQ(checkPassword(fresh, kRight).code(), 0);
    EXPECT_EQ(buy(fresh, "111111").message(), "交易密码错误，还可输入2次");
    EXPECT_EQ(buy(fresh, kRight).code(), 0);

    // Locked again, the reset through the SMS path lifts it at once.
    for (const char* wrong : {"1", "2", "3"}) checkPassword(fresh, wrong);
    EXPECT_EQ(checkPassword(fresh, kRight).code(), 3004);
    state().recordSMSCode("13800138000", 253);
    Reply reset = form("/mapi/user/resetTradePwd", fresh,
                       {{"newpassword", svc::ServiceState::md5Hex("258369")}, {"validCode", "123456"}});
    ASSERT_EQ(reset.code(), 0) << reset.body;
    EXPECT_EQ(checkPassword(fresh, "258369").code(), 0);
    EXPECT_EQ(buy(fresh, "258369").code(), 0);
}

TEST_F(MoneyGuardsTest, MoneyFormsTakePostsOfTheAPIOriginOnlyAndPagesRefuseFrames) {
    const auto fields = login();
    Reply page = open(kTermPay, fields);
    EXPECT_EQ(page.headers.value("Content-Security-Policy"), "frame-ancestors 'none'");
    EXPECT_EQ(page.headers.value("X-Frame-Options"), "DENY");
    const std::string token = page.token();
    const Params form = {{"token", token}, {"amount", "1000"}, {"card", "0"}, {"password", kRight}};
    // Another port of the same host is another origin; a post that names none is refused too.
    const std::string other = "https://127.0.0.1:" + std::to_string(service_->port() + 1);
    net::HTTPHeaders foreign;
    foreign.set("Origin", other);
    net::HTTPHeaders foreignReferer;
    foreignReferer.set("Referer", other + "/m/tpk/pay/contract_pay.do");
    net::HTTPHeaders lookalike;
    lookalike.set("Referer", service_->baseURL() + "0/m/");
    net::HTTPHeaders nullOrigin;
    nullOrigin.set("Origin", "null");
    postsFromOwnOrigin_ = false;
    for (const auto* headers : {&foreign, &foreignReferer, &lookalike, &nullOrigin}) {
        EXPECT_EQ(send("POST", kTermSubmit, form, *headers).status, 403);
        EXPECT_EQ(send("POST", "/m/risktest/submit.do", {{"token", token}}, *headers).status, 403);
    }
    EXPECT_EQ(send("POST", kTermSubmit, form).status, 403);
    EXPECT_EQ(quota(), "120000.00");
    // The page's own origin, as an Origin or a Referer, buys.
    net::HTTPHeaders own;
    own.set("Referer", service_->baseURL() + "/m/tpk/pay/contract_pay.do");
    Reply bought = send("POST", kTermSubmit, form, own);
    EXPECT_EQ(bought.code(), 0) << bought.body;
    EXPECT_EQ(quota(), "119000.00");
}

TEST_F(MoneyGuardsTest, APageSessionEndsWithTheSessionFieldsItCameFrom) {
    auto cookieOf = [](const Reply& r) {
        const std::string c = r.headers.value("Set-Cookie");
        return c.substr(0, c.find(';'));
    };
    const auto fields = login();
    // The client's page loads carry the fields and no cookie: one page session per login.
    net::CookieStore::shared()->deleteAllCookies();
    const std::string cookie = cookieOf(open("/m/fjq/mywallet.do", fields));
    net::CookieStore::shared()->deleteAllCookies();
    EXPECT_EQ(cookieOf(open(kTermPay, fields)), cookie);
    EXPECT_TRUE(send("GET", "/m/fjq/mywallet.do").shows("id=\"figure\""));  // the cookie alone reads it

    struct Case {
        const char* name;
        void (*end)(svc::ServiceState&, const std::string& accessToken);
    };
    const Case cases[] = {
        {"access token expired", [](svc::ServiceState& s, const std::string&) { s.expireAccessTokens("20160001"); }},
        {"purse expired", [](svc::ServiceState& s, const std::string&) { s.expirePurse("20160001"); }},
        {"access token refreshed", [](svc::ServiceState& s, const std::string& at) {
             auto lock = s.lock();
             s.renewAccessToken(*s.sessionByAccessToken(at));
         }},
        {"purse refreshed", [](svc::ServiceState& s, const std::string& at) {
             auto lock = s.lock();
             s.renewPurse(*s.sessionByAccessToken(at));
         }},
        {"logged out", [](svc::ServiceState& s, const std::string&) { s.expireLoginTokens("20160001"); }},
    };
    for (const auto& c : cases) {
        net::CookieStore::shared()->deleteAllCookies();
        const auto session = login();
        const std::string token = open(kTermPay, session).token();
        EXPECT_TRUE(send("GET", "/m/fjq/mywallet.do").shows("id=\"figure\"")) << c.name;
        c.end(state(), session.value("accessToken"));
        EXPECT_TRUE(send("GET", "/m/fjq/mywallet.do").shows("请先登录")) << c.name;
        EXPECT_EQ(submit(kTermSubmit, token, "1000").code(), -401) << c.name;
    }
    EXPECT_EQ(quota(), "120000.00");
}

// A login's page session ends when its fields change and when the login ends;
// the id that names it is read while its entries go.
TEST(LedgerPageSessions, EndWithRefreshedFieldsAndWithTheirLogin) {
    svc::Ledger ledger;
    const std::string first = ledger.openPageSession("20160001", "login", "access", "purse", 0);
    EXPECT_EQ(ledger.openPageSession("20160001", "login", "access", "purse", 1), first);
    const std::string second = ledger.openPageSession("20160001", "login", "access-renewed", "purse", 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(ledger.pageSession(first, 3), nullptr);
    ASSERT_NE(ledger.pageSession(second, 3), nullptr);
    ledger.closePageSessionOfLogin("login");
    EXPECT_EQ(ledger.pageSession(second, 4), nullptr);
    EXPECT_NE(ledger.openPageSession("20160001", "login", "access-renewed", "purse", 5), second);
}

TEST_F(MoneyGuardsTest, TheCaptchaHostServesTheCaptchaAndNothingOfTheAPI) {
    auto plain = [this](const std::string& method, const std::string& path) {
        net::HTTPRequest r;
        r.method = method;
        r.url = service_->plainBaseURL() + path;
        auto status = std::make_shared<long>(-1);
        net::HTTPClient::shared()->send(r, [status](const net::HTTPResponse& resp, const std::optional<fnd::Error>&) {
            *status = resp.statusCode;
        });
        EXPECT_TRUE(waitFor([status] { return *status != -1; }));
        return *status;
    };
    EXPECT_NE(service_->plainBaseURL(), service_->baseURL());
    EXPECT_EQ(plain("GET", "/register/service/create?v=1"), 200);
    for (const char* path : {"/app/appLogin", "/mapi/user/checkPassword", "/m/fjq/recharge/submit.do",
                             "/mapi/tpk/appContract/queryList"})
        EXPECT_EQ(plain("POST", path), 404) << path;
    for (const char* path : {"/m/fjq/mywallet.do", "/m/tpk/pay/contract_pay.do", "/zoq/static/app/bankConfig/bankConfig.json"})
        EXPECT_EQ(plain("GET", path), 404) << path;
    EXPECT_EQ(state().requestLog("/app/appLogin").size(), 0u);
    // The HTTPS origin serves them.
    EXPECT_EQ(send("POST", "/mapi/tpk/appContract/queryList").code(), 0);
}

} // namespace
