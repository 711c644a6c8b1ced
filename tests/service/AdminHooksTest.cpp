#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;

// The admin path over real loopback sockets, as the program's users drive it.
class AdminHooksTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        service_ = std::make_unique<svc::Service>();
        ASSERT_TRUE(service_->start());
        net::Config config;
        config.trustedCAPEM = service_->caCertificatePEM();
        net::Config::set(config);
    }
    void TearDown() override {
        harness::resetProcessState();
        service_.reset();
        net::Config::set({});
        harness::HarvestTest::TearDown();
    }

    struct Result {
        long status = 0;
        json body;
        std::optional<fnd::Error> error;
    };

    Result call(const std::string& method, const std::string& path, const net::HTTPClient::Params& params = {},
                double timeout = 0) {
        net::HTTPRequest r;
        r.method = method;
        r.url = service_->baseURL() + path;
        r.timeout = timeout;
        if (method == "POST") r.body = net::formURLEncode(params);
        else if (!params.empty()) r.url += "?" + net::formURLEncode(params);
        auto out = std::make_shared<std::pair<Result, bool>>();
        net::HTTPClient::shared()->send(r, [out](const net::HTTPResponse& resp, const std::optional<fnd::Error>& e) {
            out->first.status = resp.statusCode;
            out->first.body = json::parse(resp.body, nullptr, false);
            out->first.error = e;
            out->second = true;
        });
        EXPECT_TRUE(waitFor([out] { return out->second; }));
        return out->first;
    }

    std::unique_ptr<svc::Service> service_;
};

TEST_F(AdminHooksTest, ForcedCodesStatusesAndDelaysApplyForTheirCount) {
    ASSERT_EQ(call("POST", "/__admin/force", {{"path", "/mapi/user/userInfoOverview"}, {"code", "-403"}, {"count", "2"}})
                  .status,
              200);
    ASSERT_EQ(call("POST", "/__admin/status", {{"path", "/zoq/static/test/hello.json"}, {"status", "503"}}).status, 200);
    EXPECT_EQ(call("POST", "/mapi/user/userInfoOverview").body["retcode"], -403);
    EXPECT_EQ(call("POST", "/mapi/user/userInfoOverview").body["retcode"], -403);
    EXPECT_EQ(call("POST", "/mapi/user/userInfoOverview").body["retcode"], -401);  // spent: the endpoint answers
    EXPECT_EQ(call("GET", "/zoq/static/test/hello.json").status, 503);
    EXPECT_EQ(call("GET", "/zoq/static/test/hello.json").status, 200);
    svc::ServiceRequest escape;
    escape.method = "GET";
    escape.path = "/zoq/static/../codes.json";  // curl would fold the dots; the server must refuse them too
    EXPECT_EQ(service_->handle(escape).status, 404);

    call("POST", "/__admin/delay", {{"path", "/app/appLogin"}, {"seconds", "3"}, {"count", "1"}});
    EXPECT_EQ(call("POST", "/app/appLogin", {}, 0.3).error->code, fnd::url_error::kTimedOut);
    EXPECT_EQ(call("POST", "/app/appLogin").body["retcode"], 1000);  // the delay was spent

    json log = call("GET", "/__admin/log", {{"path", "/mapi/user/userInfoOverview"}}).body;
    ASSERT_EQ(log["requests"].size(), 3u);
    EXPECT_EQ(log["requests"][0]["method"], "POST");
    call("POST", "/__admin/log/clear");
    EXPECT_TRUE(call("GET", "/__admin/log").body["requests"].empty());
}

TEST_F(AdminHooksTest, CodesCaptchaExpiryAndReset) {
    call("POST", "/__admin/smsCode", {{"code", "654321"}});
    call("POST", "/__admin/captcha", {{"text", "XY12"}});
    EXPECT_EQ(call("GET", "/__admin/smsCode").body["code"], "654321");
    EXPECT_EQ(service_->state().recordSMSCode("13800138000"), "654321");
    EXPECT_EQ(call("GET", "/__admin/smsCode", {{"phone", "13800138000"}}).body["last"], "654321");
    EXPECT_EQ(call("GET", "/__admin/captcha").body["text"], "XY12");

    std::string password = svc::ServiceState::md5Hex("abc123456");
    json session = call("POST", "/app/appLogin", {{"loginID", "harvest"}, {"password", password}}).body["data"];
    call("POST", "/__admin/expire", {{"loginID", "harvest"}, {"what", "accessToken"}});
    EXPECT_EQ(call("POST", "/app/appLogin",
                   {{"passportId", session["passportId"]},
                    {"loginToken", session["loginToken"]},
                    {"accessToken", session["accessToken"]}})
                  .body["retcode"],
              -402);
    EXPECT_EQ(call("POST", "/__admin/expire", {{"what", "purse"}}).status, 400);

    call("POST", "/__admin/reset");
    EXPECT_EQ(call("GET", "/__admin/smsCode").body["code"], "123456");
    EXPECT_EQ(call("GET", "/__admin/captcha").body["text"], "8888");
    EXPECT_EQ(call("POST", "/app/appLogin", {{"passportId", session["passportId"]}, {"loginToken", session["loginToken"]}})
                  .body["retcode"],
              -401);
}

} // namespace

namespace {

TEST_F(AdminHooksTest, TheRoboSwitchFileServesTheDataATestChose) {
    const std::string file = "/zoq/static/app/switches/zoq_robo-advisor_switch.json";
    auto data = [&] {
        auto r = call("GET", file);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.value("retcode", -1), 0);
        return r.body.contains("data") ? r.body["data"] : json("missing");
    };
    EXPECT_EQ(data(), json(true));
    struct Case {
        std::optional<std::string> sent;  // none: no "data" parameter
        json served;
    };
    const Case cases[] = {{"false", false}, {"0", 0}, {"true", true}, {std::nullopt, "missing"}};
    for (const auto& c : cases) {
        net::HTTPClient::Params params;
        if (c.sent) params.push_back({"data", *c.sent});
        EXPECT_EQ(call("POST", "/__admin/roboSwitch", params).status, 200);
        EXPECT_EQ(data(), c.served) << c.sent.value_or("none");
    }
    EXPECT_EQ(call("POST", "/__admin/roboSwitch", {{"data", "not json"}}).status, 400);
    call("POST", "/__admin/reset");
    EXPECT_EQ(data(), json(true));
}

} // namespace
