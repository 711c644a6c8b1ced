/*
 * Drives the service's account endpoints through the dispatcher: the captcha picture, sending and
 * verifying SMS codes, registration, and the forms that change passwords and phones. The helpers
 * send, verify and form post a request and return only the reply's retcode; form wraps its params
 * with a form token, so each call passes the one-use token check unless a spent token is passed
 * in. State hooks set the captcha text and the SMS code and read users back, and runFor ages the
 * codes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/graphics/Image.h"
#include "tests/service/DispatchFixture.h"

namespace {

using nlohmann::json;

// kNew belongs to no user; kDemo is already taken, so a registration send to it gets 2003 and
// binding it elsewhere gets 2007.
const std::string kNew = "13900139000";
const std::string kDemo = "13800138000";

// The captcha, the SMS codes and the account forms, through the dispatcher.
class AccountCodesTest : public DispatchTest {
protected:
    int send(const std::string& phone, const std::string& type) {
        return code(post("/ucenter/user/sendValidCode", {{"mobileno", phone}, {"codetype", type}, {"sendType", "0"}}));
    }
    int verify(const std::string& phone, const std::string& type, const std::string& value, Pairs headers = {}) {
        return code(post("/ucenter/user/verifyValidCode", {{"mobileno", phone}, {"codetype", type}, {"validCode", value}},
                         std::move(headers)));
    }
    // A form with a fresh form token (or the given one) and the session's headers.
    int form(const std::string& path, Pairs params, const Pairs& session = {}, std::string token = {}) {
        // An empty token lets withFormToken issue a fresh one; passing a spent token gets 2006
        // before any other check, as the registration and password tests show.
        return code(post(path, withFormToken(std::move(params), std::move(token)), session));
    }
    static std::string md5(const std::string& text) { return svc::ServiceState::md5Hex(text); }
};

TEST_F(AccountCodesTest, TheCaptchaIsAPictureThatKeepsItsSessionCookie) {
    // The version parameter differs between the two calls; the cookie sent, not the version,
    // decides whether the session is kept.
    auto first = raw("GET", "/register/service/create", {{"v", "1.5"}});
    EXPECT_EQ(first.contentType, "image/png");
    auto image = gfx::Image::decode(first.body);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size().width, 120);
    std::string cookie;
    for (const auto& [name, value] : first.headers)
        if (name == "Set-Cookie") cookie = value.substr(0, value.find(';'));
    ASSERT_EQ(cookie.rfind("CAPTCHASESSION=", 0), 0u);
    auto again = raw("GET", "/register/service/create", {{"v", "2.5"}}, {{"Cookie", cookie}});
    bool kept = false;
    for (const auto& [name, value] : again.headers)
        if (name == "Set-Cookie") kept = value.rfind(cookie + ";", 0) == 0;
    EXPECT_TRUE(kept);
    // Another text draws another picture.
    state().setCaptchaText("1234");
    // A new captcha text changes the PNG bytes, so the picture is drawn from the text.
    EXPECT_NE(raw("GET", "/register/service/create", {}).body, first.body);
}

TEST_F(AccountCodesTest, CodesGoOnlyWhereTheirTemplateAllows) {
    struct Case {
        std::string phone, type;
        int expected;
    };
    // By the table, 201 goes only to an unknown phone, 206 and 253 only to a known one, and 207 to
    // either; 208 and an empty type get 2002, and the ten-digit number gets 2001.
    const std::vector<Case> cases = {
        {kNew, "201", 0},      {kDemo, "201", 2003}, {kDemo, "206", 0},     {kNew, "206", 2004},
        {kDemo, "253", 0},     {kNew, "253", 2004},  {kNew, "207", 0},      {kDemo, "207", 0},
        {kNew, "208", 2002},   {kNew, "", 2002},     {"1380013800", "201", 2001},
    };
    for (const auto& c : cases) EXPECT_EQ(send(c.phone, c.type), c.expected) << c.phone << " " << c.type;
    // Each send gives 123456 unless a test sets another code.
    EXPECT_EQ(state().lastSMSCode(kNew), "123456");
}

TEST_F(AccountCodesTest, ACodeIsGoodForItsPhoneAndTemplateForTenMinutes) {
    ASSERT_EQ(send(kNew, "201"), 0);
    // Three misses, each 2005: a wrong value, another template, another phone.
    EXPECT_EQ(verify(kNew, "201", "654321"), 2005);
    EXPECT_EQ(verify(kNew, "207", "123456"), 2005);
    EXPECT_EQ(verify("13900139009", "201", "123456"), 2005);
    // Verifying spends nothing.
    EXPECT_EQ(verify(kNew, "201", "123456"), 0);
    EXPECT_EQ(verify(kNew, "201", "123456"), 0);
    // 601 seconds is one past ten minutes, so the same code that passed twice now fails.
    runFor(601);
    EXPECT_EQ(verify(kNew, "201", "123456"), 2005);
    // The code a send gives can be set.
    state().setSMSCode("777777");
    ASSERT_EQ(send(kNew, "201"), 0);
    EXPECT_EQ(verify(kNew, "201", "777777"), 0);
}

TEST_F(AccountCodesTest, RegistrationSpendsItsTokenAndCodeAndAnswersAsALogin) {
    ASSERT_EQ(send(kNew, "201"), 0);
    // The second pair is the code, which the wrong copy replaces; the password is sent as its MD5
    // hex.
    const Pairs fields = {{"mobileno", kNew}, {"mcode", "123456"}, {"password", md5("newpass1")}, {"bizSource", "ZOQ_APP_IOS"}};
    // A reused token is refused before anything else; a wrong code spends nothing.
    auto token = state().issueFormToken().second;
    Pairs wrong = fields;
    wrong[1].second = "000000";
    // The first call spends the token even though its code is wrong; the second, with the same
    // token and the right code, gets 2006, while the SMS code stays good for the registration
    // below.
    EXPECT_EQ(form("/mapi/user/register", wrong, {}, token), 2005);
    EXPECT_EQ(form("/mapi/user/register", fields, {}, token), 2006);

    auto reply = post("/mapi/user/register", withFormToken(fields));
    ASSERT_EQ(reply["retcode"], 0) << reply;
    EXPECT_EQ(reply["data"]["mobile"], kNew);
    EXPECT_FALSE(reply["data"]["loginToken"].get<std::string>().empty());
    // The new user gets a passport id other than the demo user's 20160001.
    EXPECT_NE(reply["data"]["passportId"], "20160001");
    // The code is spent; the new user logs in.
    EXPECT_EQ(form("/mapi/user/register", fields), 2003);
    EXPECT_EQ(code(post("/app/appLogin", {{"loginID", kNew}, {"password", md5("newpass1")}})), 0);
}

TEST_F(AccountCodesTest, EachFormChecksItsOwnRules) {
    // 20160001 has a bound phone and 20160002 has none, as the bind cases show.
    const auto demo = session("20160001");
    const auto newbie = session("20160002");
    struct Case {
        const char* name;
        std::function<void()> setUp;
        std::string path;
        Pairs params;
        Pairs session;
        int expected;
    };
    // Only the last case's setUp sends a code, under template 207, which a trade-password reset
    // does not accept.
    const std::vector<Case> cases = {
        {"forgotten password, unknown phone", [] {}, "/mapi/user/forgetLoginPwd",
         {{"mobileno", kNew}, {"validCode", "123456"}, {"password", md5("x")}}, {}, 2004},
        {"forgotten password, no code sent", [] {}, "/mapi/user/forgetLoginPwd",
         {{"mobileno", kDemo}, {"validCode", "123456"}, {"password", md5("x")}}, {}, 2005},
        {"bind without a session", [] {}, "/mapi/user/mobileBind", {{"mobileno", kNew}, {"validCode", "1"}}, {}, -401},
        {"bind over a bound phone", [] {}, "/mapi/user/mobileBind", {{"mobileno", kNew}, {"validCode", "1"}}, demo, 2008},
        {"bind a taken number", [] {}, "/mapi/user/mobileBind", {{"mobileno", kDemo}, {"validCode", "1"}}, newbie, 2007},
        {"change before the old phone was verified", [] {}, "/mapi/user/modifyMobile",
         {{"newmobileno", kNew}, {"validcode", "123456"}}, demo, 2009},
        {"change with a wrong trade password", [] {}, "/mapi/user/resetMobile",
         {{"newmobileno", kNew}, {"validcode", "123456"}, {"password", md5("000000")}}, demo, 2010},
        {"trade password without a bound phone", [] {}, "/mapi/user/resetTradePwd",
         {{"newpassword", md5("111111")}, {"validCode", "123456"}}, newbie, 2011},
        {"trade password with a code of another template", [this] { send(kDemo, "207"); }, "/mapi/user/resetTradePwd",
         {{"newpassword", md5("111111")}, {"validCode", "123456"}}, demo, 2005},
    };
    for (const auto& c : cases) {
        c.setUp();
        EXPECT_EQ(form(c.path, c.params, c.session), c.expected) << c.name;
    }
}

// Every password form answers its own codes (a wrong old password is 2017, not the login's 1001), in the
// order a user meets them, ending with the change that passes.
TEST_F(AccountCodesTest, EachPasswordFormAnswersItsOwnCodes) {
    // The cases run in order on shared state: the login password becomes fresh1 and the trade
    // password 369258, which the later checkPassword rows and the login after the loop depend on.
    const auto demo = session("20160001");
    const auto newbie = session("20160002");
    struct Case {
        std::string path;
        Pairs params;
        Pairs session;
        int expected;
    };
    // A new password sent in plain text rather than as MD5 gets 2012; checkPassword with 147258
    // gets 2010 because the row before changed the trade password to 369258.
    const std::vector<Case> cases = {
        {"/mapi/user/resetLoginPwd", {{"password", md5("abc123456")}, {"newpassword", md5("x")}}, {}, -401},
        {"/mapi/user/resetLoginPwd", {{"password", md5("wrong1")}, {"newpassword", md5("fresh1")}}, demo, 2017},
        {"/mapi/user/resetLoginPwd", {{"password", md5("abc123456")}, {"newpassword", "fresh1"}}, demo, 2012},
        {"/mapi/user/resetLoginPwd", {{"password", md5("abc123456")}, {"newpassword", md5("fresh1")}}, demo, 0},
        {"/mapi/user/modifyTradePwd", {{"password", md5("147258")}, {"newpassword", md5("1")}}, newbie, 2020},
        {"/mapi/user/modifyTradePwd", {{"password", md5("000000")}, {"newpassword", md5("1")}}, demo, 2017},
        {"/mapi/user/modifyTradePwd", {{"password", md5("147258")}, {"newpassword", "369258"}}, demo, 2012},
        {"/mapi/user/modifyTradePwd", {{"password", md5("147258")}, {"newpassword", md5("369258")}}, demo, 0},
        {"/mapi/user/checkPassword", {{"password", md5("147258")}}, demo, 2010},
        {"/mapi/user/checkPassword", {{"password", md5("369258")}}, demo, 0},
        {"/mapi/user/setTradePassword", {{"password", md5("111111")}}, newbie, 2019},
        {"/mapi/user/setTradePassword", {{"password", md5("111111")}}, demo, 2018},
    };
    for (const auto& c : cases)
        EXPECT_EQ(form(c.path, c.params, c.session), c.expected) << c.path << " " << c.params[0].second;
    // harvest is the demo user's login name; logging in with fresh1 shows the reset stuck.
    EXPECT_EQ(code(post("/app/appLogin", {{"loginID", "harvest"}, {"password", md5("fresh1")}})), 0);
    // A spent form token ends each of them before anything else is looked at.
    const std::string token = state().issueFormToken().second;
    ASSERT_EQ(form("/mapi/user/checkPassword", {{"password", md5("369258")}}, demo, token), 0);
    // Each path gets 2006 even with params that would fail its own checks, such as resetLoginPwd
    // without a new password.
    for (const char* path : {"/mapi/user/resetLoginPwd", "/mapi/user/modifyTradePwd", "/mapi/user/setTradePassword",
                             "/mapi/user/checkPassword"})
        EXPECT_EQ(form(path, {{"password", md5("369258")}}, demo, token), 2006) << path;
}

// The steps build on each other, each changing the demo user that the next one uses.
TEST_F(AccountCodesTest, FormsChangeTheAccountWithTheRightCode) {
    const auto demo = session("20160001");
    // Forgotten password: the new one logs in.
    ASSERT_EQ(send(kDemo, "206"), 0);
    EXPECT_EQ(form("/mapi/user/forgetLoginPwd", {{"mobileno", kDemo}, {"validCode", "123456"}, {"password", md5("fresh1")}}), 0);
    EXPECT_EQ(code(post("/app/appLogin", {{"loginID", "harvest"}, {"password", md5("fresh1")}})), 0);

    // Trade password: the code goes to the bound phone.
    ASSERT_EQ(send(kDemo, "253"), 0);
    // The code sent to the bound phone under 253 resets the trade password to 258369, which
    // resetMobile takes below.
    EXPECT_EQ(form("/mapi/user/resetTradePwd", {{"newpassword", md5("258369")}, {"validCode", "123456"}}, demo), 0);
    EXPECT_EQ(state().userById("20160001")->tradePasswordMD5, md5("258369"));

    // A change after verifying the session's own phone.
    ASSERT_EQ(send(kDemo, "207"), 0);
    // Verifying the session's own phone under 207 with the session's headers marks the session,
    // which modifyMobile requires; without the mark it gets 2009.
    EXPECT_EQ(verify(kDemo, "207", "123456", demo), 0);
    ASSERT_EQ(send(kNew, "207"), 0);
    EXPECT_EQ(form("/mapi/user/modifyMobile", {{"newmobileno", kNew}, {"validcode", "123456"}}, demo), 0);
    EXPECT_EQ(state().userById("20160001")->phone, kNew);
    // The mark is used up with the change.
    ASSERT_EQ(send("13900139001", "207"), 0);
    // The mark was used by the first change, so a second change without a new verify gets 2009.
    EXPECT_EQ(form("/mapi/user/modifyMobile", {{"newmobileno", "13900139001"}, {"validcode", "123456"}}, demo), 2009);

    // A change by the trade password.
    EXPECT_EQ(form("/mapi/user/resetMobile",
                   {{"newmobileno", "13900139001"}, {"validcode", "123456"}, {"password", md5("258369")}}, demo),
              0);
    EXPECT_EQ(state().userById("20160001")->phone, "13900139001");

    // Binding a phone to a user without one.
    const auto newbie = session("20160002");
    ASSERT_EQ(send("13900139002", "207"), 0);
    EXPECT_EQ(form("/mapi/user/mobileBind", {{"mobileno", "13900139002"}, {"validCode", "123456"}}, newbie), 0);
    EXPECT_EQ(state().userById("20160002")->phone, "13900139002");
    EXPECT_EQ(code(post("/app/passport", {})), 0);
}

} // namespace
