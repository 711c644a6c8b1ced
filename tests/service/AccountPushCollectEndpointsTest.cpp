/*
 * Calls the service's handle directly, with no sockets, to check the collect, push registration,
 * upload, feedback and activity endpoints, and reads their state back through the /__admin paths.
 * The call helper builds a request and parses the reply body as JSON without throwing, so a body
 * that is not JSON becomes a discarded value. Each test has its own service instance and so starts
 * from the service's initial state.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// The stand-in's own rules for the account, push and collect endpoints, in process.
class AccountPushCollectEndpointsTest : public harness::HarvestTest {
protected:
    json call(const std::string& method, const std::string& path, Pairs params = {}, std::string body = {},
              std::vector<svc::UploadedFile> files = {}) {
        svc::ServiceRequest r;
        r.method = method;
        r.path = path;
        r.params = std::move(params);
        r.body = std::move(body);
        r.files = std::move(files);
        return json::parse(service_.handle(r).body, nullptr, false);
    }
    static Pairs push(const std::string& userType, const std::string& userId = {}) {
        // The tests edit these pairs by index, so index 1 is deviceType here and sizeMax in
        // uploadForm.
        Pairs p{{"deviceToken", "0a1b2c3d"}, {"deviceType", "4"}, {"appName", "zoq"},
                {"userType", userType},      {"productId", "2"}};
        if (!userId.empty()) p.emplace_back("userId", userId);
        return p;
    }
    static Pairs uploadForm() { return {{"backJson", "1"}, {"sizeMax", "10485760"}, {"channel", "hp"}}; }
    // The default content is the eight-byte PNG signature followed by four bytes; content that
    // starts otherwise, like GIF89a, is refused.
    static svc::UploadedFile png(std::string content = std::string("\x89PNG\r\n\x1a\n", 8) + "data") {
        return {"file", "1.png", "image/png", std::move(content)};
    }

    svc::Service service_;
};

TEST_F(AccountPushCollectEndpointsTest, CollectKeepsEveryLine) {
    EXPECT_EQ(call("POST", "/app/collect", {}, "apple\tiPhone\t0\tt")["retcode"], 0);
    // The empty body is refused with retcode 1 yet still kept, so the admin log lists both lines.
    EXPECT_EQ(call("POST", "/app/collect", {}, "")["retcode"], 1);
    EXPECT_EQ(call("GET", "/__admin/collect")["lines"], json::array({"apple\tiPhone\t0\tt", ""}));
}

TEST_F(AccountPushCollectEndpointsTest, PushRegistrationsFollowTheUserTypeRules) {
    // userType 13 passes on open and logout, 10 at login only with a known user; openApp refuses a
    // user id, 11 at login is refused, and deviceType 3 is refused.
    EXPECT_EQ(call("POST", "/xinge/openApp.jspa", push("13"))["retcode"], 0);
    EXPECT_EQ(call("POST", "/xinge/openApp.jspa", push("10", "20160001"))["retcode"], 1);  // no user on open
    EXPECT_EQ(call("POST", "/xinge/login.jspa", push("10", "nobody"))["retcode"], 1);
    EXPECT_EQ(call("POST", "/xinge/login.jspa", push("11", "20160001"))["retcode"], 1);
    Pairs badType = push("13");
    badType[1].second = "3";
    EXPECT_EQ(call("POST", "/xinge/openApp.jspa", badType)["retcode"], 1);
    EXPECT_EQ(call("POST", "/xinge/login.jspa", push("10", "20160001"))["retcode"], 0);
    EXPECT_EQ(call("GET", "/__admin/push")["devices"]["0a1b2c3d"]["userId"], "20160001");
    EXPECT_EQ(call("POST", "/xinge/logout.jspa", push("13", "20160001"))["retcode"], 0);
    // Logout keeps the device but clears its user id.
    EXPECT_EQ(call("GET", "/__admin/push")["devices"]["0a1b2c3d"]["userId"], "");
}

TEST_F(AccountPushCollectEndpointsTest, UploadRefusalsAndProtectedAccountPaths) {
    const json ok = call("POST", "/proxy/upfile/upload", uploadForm(), {}, {png()});
    // Uploads answer with flag and filename rather than retcode.
    EXPECT_EQ(ok["flag"], 1);
    EXPECT_FALSE(ok.contains("retcode"));
    EXPECT_EQ(call("POST", "/proxy/upfile/upload", uploadForm(), {}, {png("GIF89a")})["flag"], 0);
    // Refused as well: no file, a sizeMax of 4 below the file's 12 bytes, and an 11 MiB file even
    // with a huge sizeMax, so a limit of the service's own applies.
    EXPECT_EQ(call("POST", "/proxy/upfile/upload", uploadForm())["flag"], 0);
    Pairs small = uploadForm();
    small[1].second = "4";
    EXPECT_EQ(call("POST", "/proxy/upfile/upload", small, {}, {png()})["flag"], 0);
    Pairs huge = uploadForm();
    huge[1].second = "99999999999";
    const auto big = png(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(11 << 20, 'x'));
    EXPECT_EQ(call("POST", "/proxy/upfile/upload", huge, {}, {big})["flag"], 0);

    // Without a session both account paths answer -401.
    EXPECT_EQ(call("POST", "/mapi/user/saveHeadPic", {{"filename", ok["filename"]}})["retcode"], -401);
    EXPECT_EQ(call("POST", "/mapi/user/userInfoOverview")["retcode"], -401);
    EXPECT_EQ(call("POST", "/cms/feedback/submit", {{"content", "好"}, {"contactType", "138"}})["retcode"], 0);
    EXPECT_EQ(call("GET", "/__admin/feedback")["feedback"][0]["contactType"], "138");
}

// What anyone may send (10 MiB pictures, an 8 MiB field, a 4 MiB head, 250 parts) leaves the stand-in holding
// a bounded amount however many come: pictures go to disk and only the latest few that no user saved are kept,
// a field over its size is refused, and the log keeps a bounded head and no part's content.
TEST_F(AccountPushCollectEndpointsTest, FloodsOfBigRequestsLeaveABoundedAmountHeld) {
    auto& state = service_.state();
    state.setMasksLog(true);  // as the programs keep it
    // Exactly 10 MiB including the signature.
    const auto picture = png(std::string("\x89PNG\r\n\x1a\n", 8) + std::string((10 << 20) - 8, 'x'));
    const std::vector<svc::UploadedFile> parts(250, {"f", "p.bin", "application/octet-stream", std::string(64 << 10, 'p')});
    std::vector<std::string> uploaded;
    // The 100 requests cycle by i % 4: 25 uploads, 25 feedbacks with an 8 MiB contact, 25 with a 4
    // MiB header, and 25 with 250 parts of 64 KiB, 16 MiB each.
    for (int i = 0; i < 100; ++i) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = "/cms/feedback/submit";
        r.params = {{"content", "好"}};
        if (i % 4 == 0) {
            r.path = "/proxy/upfile/upload";
            r.params = uploadForm();
            r.files = {picture};
        } else if (i % 4 == 1) {
            r.params.emplace_back("contactType", std::string(8 << 20, '1'));
        } else if (i % 4 == 2) {
            r.headers = {{"X-Filler", std::string(4 << 20, 'h')}};
        } else {
            r.files = parts;
        }
        const json reply = json::parse(service_.handle(r).body, nullptr, false);
        if (i % 4 == 0) uploaded.push_back(reply.value("filename", ""));
        if (i % 4 == 1) {
            EXPECT_EQ(reply["retcode"], 1) << "an 8 MiB contact";
        }
    }
    // Well under one picture: 100 log entries of a cut head or field each, 50 feedback entries.
    EXPECT_LT(state.heldBytes(), 4u << 20);
    // Feedback from the header and parts requests is kept, 50 entries, while the oversized
    // contacts are refused.
    EXPECT_EQ(call("GET", "/__admin/feedback")["feedback"].size(), 50u);
    const auto logged = state.requestLog("/proxy/upfile/upload");
    ASSERT_FALSE(logged.empty());
    ASSERT_EQ(logged.back().files.size(), 1u);
    // The log keeps the upload's file entry but not its bytes.
    EXPECT_TRUE(logged.back().files[0].content.empty());

    // The oldest pictures went; the latest is saved, and replaced by the next one saved.
    const svc::Session& s = state.createSession("20160001");
    const Pairs session = {{"accessToken", s.accessToken}, {"Cookie", "PURSE=" + s.purse}};
    auto save = [&](const std::string& name) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = "/mapi/user/saveHeadPic";
        r.params = {{"filename", name}};
        r.headers = session;
        return json::parse(service_.handle(r).body, nullptr, false).value("retcode", -1);
    };
    svc::ServiceRequest latest;
    latest.method = "GET";
    latest.path = "/proxy/upfile/hp/" + uploaded.back();
    // The first upload is gone, so saving it gets 1; after saving the latest it is served in full,
    // and once another file is saved in its place the latest is served no more.
    EXPECT_EQ(save(uploaded.front()), 1);
    EXPECT_EQ(save(uploaded.back()), 0);
    EXPECT_EQ(service_.handle(latest).body.size(), 10u << 20);
    EXPECT_EQ(save(uploaded[uploaded.size() - 2]), 0);
    EXPECT_EQ(service_.handle(latest).status, 404);
}

TEST_F(AccountPushCollectEndpointsTest, TheActivityRunsUntilTheHookEndsIt) {
    // The activity is on by default; on=0 empties its data, a value other than 0 or 1 gets an
    // error field, and on=1 restores exactly the first reply.
    const json running = call("POST", "/cms/act/appAct")["data"];
    EXPECT_EQ(running["name"], "邀请好友");
    EXPECT_EQ(running["url"], service_.baseURL() + "/m/act/invite.html");
    EXPECT_TRUE(running.contains("desc"));
    EXPECT_EQ(call("POST", "/__admin/activity", {{"on", "0"}})["ok"], true);
    const json off = call("POST", "/cms/act/appAct");
    EXPECT_EQ(off["retcode"], 0);
    EXPECT_EQ(off["data"], json::object());
    EXPECT_TRUE(call("POST", "/__admin/activity", {{"on", "maybe"}}).contains("error"));
    call("POST", "/__admin/activity", {{"on", "1"}});
    EXPECT_EQ(call("POST", "/cms/act/appAct")["data"], running);
}

} // namespace
