/*
 * Checks how request data is masked for logging. maskedValue is checked for each parameter name,
 * and maskedForLog for a whole request: query, headers, cookie pairs, params and both form and
 * JSON bodies. The service's request log is checked twice: raw in memory by default but masked
 * when served from /__admin/log, and masked in memory as well when maskLoggedSecrets is set. kMD5
 * is the hashed password the login requests send.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "service/LogMask.h"
#include "tests/service/DispatchFixture.h"

namespace {

// The hash acts as the secret value: the tests look for these exact characters in logs to prove
// they never appear.
const std::string kMD5 = svc::ServiceState::md5Hex("abc123456");

TEST(RequestLogMask, SecretsAreMaskedByTheirNames) {
    struct Case {
        const char* name;
        std::string value;
        std::string shown;
    };
    // Secrets become ***. Account and id numbers keep their last four characters and show one star
    // per hidden character, so 16 digits become 12 stars plus 2233. Mobile numbers keep the first
    // three and last four digits. loginID is masked like a mobile number for 13800138000 but kept
    // for harvest. Other names and empty values pass through unchanged.
    const Case cases[] = {
        {"password", kMD5, "***"},
        {"newpassword", kMD5, "***"},
        {"tradePassword", kMD5, "***"},
        {"accessToken", "0123456789abcdef", "***"},
        {"loginToken", "0123456789abcdef", "***"},
        {"wqz.token", "0123456789abcdef", "***"},
        {"PURSE", "abcdef", "***"},
        {"H5SESSION", "0123456789abcdef", "***"},
        {"validcode", "123456", "***"},
        {"mcode", "123456", "***"},
        {"verifyCode", "8888", "***"},
        {"depositaccount", "6222020200112233", "************2233"},
        {"idnumber", "110101199003077777", "**************7777"},
        {"mobileno", "13800138000", "138****8000"},
        {"newmobileno", "13900139000", "139****9000"},
        {"mobleno", "13800138000", "138****8000"},
        {"loginID", "13800138000", "138****8000"},
        {"loginID", "harvest", "harvest"},
        {"codetype", "201", "201"},
        {"parentcode", "app_qdtcgg_new", "app_qdtcgg_new"},
        {"password", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(svc::maskedValue(c.name, c.value), c.shown) << c.name;
}

TEST(RequestLogMask, EveryPartOfARequestIsMasked) {
    svc::ServiceRequest r;
    r.method = "POST";
    r.path = "/ucenter/bank/addBankRs";
    r.query = "mobileno=13800138000&all=1";
    r.headers = {{"accessToken", "0123456789abcdef"},
                 {"Cookie", "PURSE=feedbeef; H5SESSION=0123abcd; theme=dark"},
                 {"Content-Type", "application/x-www-form-urlencoded"}};
    r.params = {{"depositaccount", "6222020200112233"}, {"validcode", "123456"}, {"channelid", "9012"}};
    r.body = "depositaccount=6222020200112233&validcode=123456&channelid=9012";
    const auto m = svc::maskedForLog(r);
    EXPECT_EQ(m.query, "mobileno=138****8000&all=1");
    EXPECT_EQ(m.header("accessToken"), "***");
    // Inside Cookie, only the named secret pairs are masked, and theme=dark is kept as it is.
    EXPECT_EQ(m.header("Cookie"), "PURSE=***; H5SESSION=***; theme=dark");
    EXPECT_EQ(m.param("depositaccount"), "************2233");
    EXPECT_EQ(m.param("validcode"), "***");
    EXPECT_EQ(m.param("channelid"), "9012");
    // The form body is masked pair by pair, with the same rules as the params.
    EXPECT_EQ(m.body, "depositaccount=************2233&validcode=***&channelid=9012");

    svc::ServiceRequest json;
    json.headers = {{"Content-Type", "application/json"}};
    json.body = R"({"loginToken":"0123456789abcdef","page":1})";
    // For a JSON body only the token's absence is checked, not its exact masked form.
    EXPECT_EQ(svc::maskedForLog(json).body.find("0123456789abcdef"), std::string::npos);
}

class RequestLogTest : public DispatchTest {
protected:
    svc::ServiceReply loginAsDemo() {
        return raw("POST", "/app/appLogin", {{"loginID", "13800138000"}, {"password", kMD5}});
    }
};

TEST_F(RequestLogTest, TheProgramsLogMaskedAndTheAdminLogNeverShowsSecrets) {
    // In a test the log keeps what the client sent, to check it; over HTTP it is masked.
    loginAsDemo();
    // Without maskLoggedSecrets the in-memory log holds the raw hash.
    ASSERT_EQ(state().requestLog("/app/appLogin").at(0).param("password"), kMD5);
    // The admin log endpoint masks on the way out: no hash and no full phone number, only its
    // masked form.
    const std::string served = raw("GET", "/__admin/log", {{"path", "/app/appLogin"}}).body;
    EXPECT_EQ(served.find(kMD5), std::string::npos);
    EXPECT_EQ(served.find("13800138000"), std::string::npos);
    EXPECT_NE(served.find("138****8000"), std::string::npos);

    // The programs keep it masked in memory as well.
    svc::Service::Options o;
    o.maskLoggedSecrets = true;
    // A new service starts with an empty log, which is why exactly two entries follow: the login
    // and the bank list.
    service_ = std::make_unique<svc::Service>(o);
    const auto reply = nlohmann::json::parse(loginAsDemo().body);
    const std::string token = reply["data"]["accessToken"];
    // The bank list call is authorized with the token the fresh login returned.
    raw("POST", "/mapi/bank/mybanklist", {{"all", "1"}}, {{"accessToken", token}});
    const auto entries = state().requestLog();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].param("password"), "***");
    EXPECT_EQ(entries[0].param("loginID"), "138****8000");
    EXPECT_EQ(entries[1].header("accessToken"), "***");
}

} // namespace
