/*
 * Starts the service with test hooks on real loopback sockets and checks who may reach the
 * /__admin paths and what each hook does. SetUp starts one service and makes the shared HTTP
 * client trust its CA; call puts params in the body for POST or the query otherwise and marks
 * POSTs with the hook header; send waits until the asynchronous client's callback has filled the
 * shared result. TearDown resets process state, drops the service and clears the client's trust,
 * in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
        svc::Service::Options options;
        options.testHooks = true;
        // testHooks turns the admin paths on; start must succeed before any request is sent.
        service_ = std::make_unique<svc::Service>(options);
        ASSERT_TRUE(service_->start());
        trust({service_.get()});
    }
    void trust(const std::vector<svc::Service*>& services) {
        net::Config config;
        // The PEMs of every given service are concatenated, so several services can be reached
        // over HTTPS at once; set replaces any earlier config.
        for (const auto* service : services) config.trustedCAPEM += service->caCertificatePEM();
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
        // A test's own POST says so; a page cannot without a preflight.
        if (method == "POST") r.headers.set(svc::Service::kHookHeader, "1");
        return send(std::move(r));
    }
    Result send(net::HTTPRequest r) {
        // The result sits in a shared_ptr so a callback that arrives after waitFor gives up still
        // writes to live memory; the bool tells waitFor the reply came.
        auto out = std::make_shared<std::pair<Result, bool>>();
        net::HTTPClient::shared()->send(r, [out](const net::HTTPResponse& resp, const std::optional<fnd::Error>& e) {
            out->first.status = resp.statusCode;
            // A body that is not JSON becomes a discarded value instead of throwing.
            out->first.body = json::parse(resp.body, nullptr, false);
            out->first.error = e;
            out->second = true;
        });
        EXPECT_TRUE(waitFor([out] { return out->second; }));
        return out->first;
    }

    std::unique_ptr<svc::Service> service_;
};

// A page in any browser on the machine, the captcha host's plain port or a
// stand-in started without the flag never reach the hooks.
TEST_F(AdminHooksTest, OnlyATestsRequestsOverHTTPSReachTheHooks) {
    svc::Service::Options off;
    // One more service with default options and one with the hook flag but https off.
    svc::Service withoutFlag(off);
    ASSERT_TRUE(withoutFlag.start());
    svc::Service::Options plain;
    plain.testHooks = true;
    plain.https = false;
    plain.plainHTTP = false;
    svc::Service plainOnly(plain);
    ASSERT_TRUE(plainOnly.start());
    trust({service_.get(), &withoutFlag});

    struct Case {
        const char* who;
        std::string base;
        svc::Service* target;
        std::vector<std::pair<std::string, std::string>> headers;
        long status;
    };
    const std::string own = service_->baseURL();
    const std::pair<std::string, std::string> hook{svc::Service::kHookHeader, "1"};
    // Only requests with the hook header and no mark of a page get 200: no Origin or Referer, and
    // Sec-Fetch-Site absent, none or same-origin. Hooks that are off or not over HTTPS answer 404,
    // and pages get 403.
    const Case cases[] = {
        {"a test over HTTPS", own, service_.get(), {hook}, 200},
        {"a test's tool that says where it runs", own, service_.get(), {hook, {"Sec-Fetch-Site", "none"}}, 200},
        {"a request that says it is same-origin", own, service_.get(), {hook, {"Sec-Fetch-Site", "same-origin"}},
         200},
        {"the captcha host's plain port", service_->plainBaseURL(), service_.get(), {hook}, 404},
        {"a post without the test's field (a page's form)", own, service_.get(), {}, 403},
        {"a cross-site page", own, service_.get(), {hook, {"Origin", "http://pages.example"}}, 403},
        {"a page of the stand-in's own origin", own, service_.get(), {hook, {"Origin", own}}, 403},
        {"a page's link or form", own, service_.get(), {hook, {"Referer", "http://pages.example/a.html"}}, 403},
        {"a page that sends no referrer", own, service_.get(), {hook, {"Sec-Fetch-Site", "cross-site"}}, 403},
        {"a page of another port", own, service_.get(), {hook, {"Sec-Fetch-Site", "same-site"}}, 403},
        {"a stand-in without the flag", withoutFlag.baseURL(), &withoutFlag, {hook}, 404},
        {"a plain-HTTP stand-in", plainOnly.baseURL(), &plainOnly, {hook}, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        // Each case starts from captcha 0000, so the check below shows whether this request
        // changed the text.
        c.target->state().setCaptchaText("0000");
        net::HTTPRequest r;
        r.method = "POST";
        r.url = c.base + "/__admin/captcha";
        r.body = net::formURLEncode({{"text", "XY12"}});
        for (const auto& [name, value] : c.headers) r.headers.set(name, value);
        EXPECT_EQ(send(std::move(r)).status, c.status);
        EXPECT_EQ(c.target->state().captchaText(), c.status == 200 ? "XY12" : "0000");
    }

    // In process a field without a value counts too.
    for (const char* field : {"Referer", "Origin"}) {
        svc::ServiceRequest empty;
        empty.method = "POST";
        empty.path = "/__admin/reset";
        // The field is present with an empty value, which still marks the request as a page's.
        empty.headers = {{field, ""}};
        EXPECT_EQ(service_->handle(empty).status, 403) << field;
    }
    // What an <img> can ask for changes nothing: a reset is a POST.
    net::HTTPRequest image;
    image.method = "GET";
    image.url = own + "/__admin/reset";
    image.headers.set("Sec-Fetch-Site", "same-origin");
    // A GET to a hook that changes state gets 405 even when it claims same-origin.
    EXPECT_EQ(send(std::move(image)).status, 405);

    // The cookies the hooks set travel over HTTPS only.
    struct CookieCase {
        const char* path;
        svc::ServiceRequest::Pairs params;
        const char* cookie;
    };
    // A cookie a hook sets gets Secure appended unless its own attributes already say secure, in
    // any case.
    const CookieCase cookies[] = {
        {"/__admin/setCookie", {{"name", "H5SESSION"}, {"value", "v"}}, "H5SESSION=v; Secure"},
        {"/__admin/setCookie", {{"name", "H5SESSION"}, {"value", "v"}, {"attributes", "Path=/; secure"}},
         "H5SESSION=v; Path=/; secure"},
        {"/__admin/redirect", {{"to", "/zoq/static/test/hello.json"}, {"setCookie", "hop=1"}}, "hop=1; Secure"},
    };
    for (const auto& c : cookies) {
        SCOPED_TRACE(c.cookie);
        svc::ServiceRequest r;
        r.method = "GET";
        r.path = c.path;
        r.params = c.params;
        const svc::ServiceReply reply = service_->handle(r);
        const auto set = std::find_if(reply.headers.begin(), reply.headers.end(),
                                      [](const auto& h) { return h.first == "Set-Cookie"; });
        ASSERT_NE(set, reply.headers.end());
        EXPECT_EQ(set->second, c.cookie);
    }
}

// The server library drops a field sent without a value; a page's empty
// "Origin:" or "Referer:" (or "Sec-Fetch-Site:") still marks it as a page's.
TEST_F(AdminHooksTest, AnEmptyOriginOrRefererOverHTTPSIsRefusedByEveryHookThatChangesState) {
    // Each of the four empty-field sets is posted to each hook; the captcha text still being 0000
    // afterwards shows none of them took effect.
    const char* const hooks[] = {
        "/__admin/reset",    "/__admin/smsCode",  "/__admin/captcha",  "/__admin/force",
        "/__admin/status",   "/__admin/delay",    "/__admin/expire",   "/__admin/log/clear",
        "/__admin/activity", "/__admin/roboSwitch", "/__admin/notices", "/__admin/notices/reset",
        "/__admin/advert",   "/__admin/advert/reset", "/__admin/home",  "/__admin/home/reset",
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const Fields pages[] = {
        {{"Origin", ""}},
        {{"Referer", ""}},
        {{"Origin", ""}, {"Referer", ""}},
        {{"Sec-Fetch-Site", ""}},
    };
    service_->state().setCaptchaText("0000");
    auto post = [&](const std::string& path, const Fields& fields) {
        net::HTTPRequest r;
        r.method = "POST";
        r.url = service_->baseURL() + path;
        r.body = net::formURLEncode({{"text", "XY12"}});
        r.headers.set(svc::Service::kHookHeader, "1");
        for (const auto& [name, value] : fields) r.headers.set(name, value);
        return send(std::move(r));
    };
    for (const auto& fields : pages)
        for (const char* hook : hooks) {
            SCOPED_TRACE(std::string(hook) + " with " + fields.front().first + (fields.size() > 1 ? " and more" : ""));
            const Result refused = post(hook, fields);
            EXPECT_EQ(refused.status, 403);
            EXPECT_EQ(refused.body.value("error", ""), "admin takes no requests from pages");
        }
    EXPECT_EQ(service_->state().captchaText(), "0000");
    // The next request on the same connection carries none of them.
    EXPECT_EQ(post("/__admin/captcha", {{"Sec-Fetch-Site", "same-origin"}}).status, 200);
    EXPECT_EQ(service_->state().captchaText(), "XY12");
}

TEST_F(AdminHooksTest, ForcedCodesStatusesAndDelaysApplyForTheirCount) {
    // The forced code applies to the next two calls to the path; the forced status is given no
    // count and applies to one call.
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
    // The 3 s delay outlasts the 0.3 s client timeout, so the call fails with a timeout and the
    // delay's count of one is spent.
    EXPECT_EQ(call("POST", "/app/appLogin", {}, 0.3).error->code, fnd::url_error::kTimedOut);
    EXPECT_EQ(call("POST", "/app/appLogin").body["retcode"], 1000);  // the delay was spent

    json log = call("GET", "/__admin/log", {{"path", "/mapi/user/userInfoOverview"}}).body;
    // Three entries, one for each userInfoOverview call above.
    ASSERT_EQ(log["requests"].size(), 3u);
    EXPECT_EQ(log["requests"][0]["method"], "POST");
    call("POST", "/__admin/log/clear");
    EXPECT_TRUE(call("GET", "/__admin/log").body["requests"].empty());
}

TEST_F(AdminHooksTest, CodesCaptchaExpiryAndReset) {
    call("POST", "/__admin/smsCode", {{"code", "654321"}});
    call("POST", "/__admin/captcha", {{"text", "XY12"}});
    EXPECT_EQ(call("GET", "/__admin/smsCode").body["code"], "654321");
    // recordSMSCode hands out the code that was set for that phone, which then shows as its last
    // code.
    EXPECT_EQ(service_->state().recordSMSCode("13800138000"), "654321");
    EXPECT_EQ(call("GET", "/__admin/smsCode", {{"phone", "13800138000"}}).body["last"], "654321");
    EXPECT_EQ(call("GET", "/__admin/captcha").body["text"], "XY12");

    std::string password = svc::ServiceState::md5Hex("abc123456");
    json session = call("POST", "/app/appLogin", {{"loginID", "harvest"}, {"password", password}}).body["data"];
    call("POST", "/__admin/expire", {{"loginID", "harvest"}, {"what", "accessToken"}});
    // With its access token expired the session's re-login gets -402; expiring purse is not
    // supported and gets 400.
    EXPECT_EQ(call("POST", "/app/appLogin",
                   {{"passportId", session["passportId"]},
                    {"loginToken", session["loginToken"]},
                    {"accessToken", session["accessToken"]}})
                  .body["retcode"],
              -402);
    EXPECT_EQ(call("POST", "/__admin/expire", {{"what", "purse"}}).status, 400);

    // Reset restores the default SMS code and captcha text and ends the sessions, so the old login
    // token gets -401.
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
    // The file serves true until a test posts data; the posted text is parsed as JSON, no data
    // parameter drops the field, text that is not JSON gets 400, and reset brings true back.
    const std::string file = "/zoq/static/app/switches/zoq_robo-advisor_switch.json";
    auto data = [&] {
        auto r = call("GET", file);
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.body.value("retcode", -1), 0);
        // "missing" stands for a reply without a data field so it can be compared like any served
        // value.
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
