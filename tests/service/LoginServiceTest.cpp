#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;

// The stand-in's rules, run in-process through its dispatcher.
class LoginServiceTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        service_ = std::make_unique<svc::Service>();
    }

    json post(const std::string& path, svc::ServiceRequest::Pairs params, svc::ServiceRequest::Pairs headers = {}) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = path;
        r.params = std::move(params);
        r.headers = std::move(headers);
        r.remoteAddress = "127.0.0.1";
        auto reply = service_->handle(r);
        // Business errors still come back as HTTP 200 with a retcode in the JSON, so each reply is
        // parsed even when this check fails.
        EXPECT_EQ(reply.status, 200) << reply.body;
        return json::parse(reply.body);
    }

    // The password is hashed the same way md5Hex hashes it on the service side. The captcha is
    // empty unless a test passes one.
    json login(const std::string& id, const std::string& password = "abc123456", const std::string& captcha = "") {
        return post("/app/appLogin", {{"loginID", id},
                                      {"password", svc::ServiceState::md5Hex(password)},
                                      {"verifyCode", captcha}});
    }

    svc::ServiceState& state() { return service_->state(); }
    std::unique_ptr<svc::Service> service_;
};

TEST_F(LoginServiceTest, LoginByUserNameOrPhoneAnswersTheSessionFields) {
    // The user name and the phone number both reach passport 20160001.
    for (const char* id : {"harvest", "13800138000"}) {
        json reply = login(id);
        ASSERT_EQ(reply["retcode"], 0) << reply;
        const json& d = reply["data"];
        EXPECT_EQ(d["passportId"], "20160001");
        EXPECT_EQ(d["userName"], "harvest");
        EXPECT_EQ(d["mobile"], "13800138000");
        EXPECT_EQ(d["isNeedComplete"], 0);
        for (const char* key : {"loginToken", "accessToken", "PURSE", "purseid", "pursesign", "pursetimestamp"})
            EXPECT_FALSE(d[key].get<std::string>().empty()) << key;
    }
    json newbie = login("newbie");
    ASSERT_EQ(newbie["retcode"], 0);
    EXPECT_EQ(newbie["data"]["mobile"], "");
    // A user without a mobile number is flagged as needing to complete the profile.
    EXPECT_EQ(newbie["data"]["isNeedComplete"], 1);

    std::string upperHash = svc::ServiceState::md5Hex("abc123456");
    for (auto& c : upperHash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An upper-case hex hash is accepted too, so the hash is compared without regard to case.
    EXPECT_EQ(post("/app/appLogin", {{"loginID", "harvest"}, {"password", upperHash}})["retcode"], 0);
    json wrong = login("harvest", "abc12345");
    EXPECT_EQ(wrong["retcode"], 1001);
    EXPECT_EQ(wrong["msg"], wrong["resultMsg"]);
    EXPECT_EQ(post("/app/appLogin", {{"loginID", "harvest"}})["retcode"], 1000);
    // An unknown login ID gets 1001, the same code as a wrong password.
    EXPECT_EQ(login("nobody")["retcode"], 1001);

    ASSERT_NE(state().userById("20160001"), nullptr);
    EXPECT_EQ(state().userById("20160001")->bankCards.size(), 2u);
    EXPECT_EQ(state().userById("20160001")->realName, "张三");
    EXPECT_FALSE(state().userById("20160002")->isCertified());
}

TEST_F(LoginServiceTest, CaptchaIsAskedAfterTwoFailedLoginsInARowForOneLoginID) {
    // Each failure is counted per login ID. The captcha is only flagged from harvest's second
    // failure on, and newbie's failure in between does not count toward it.
    EXPECT_EQ(login("harvest", "wrong")["data"]["showVerifyCode"], 0);
    EXPECT_EQ(login("newbie", "wrong")["data"]["showVerifyCode"], 0);  // counted per login ID
    EXPECT_EQ(login("harvest", "wrong")["data"]["showVerifyCode"], 1);

    json noCaptcha = login("harvest");
    // Once the captcha is due, even the right password is refused with 1002 when no captcha or a
    // wrong captcha comes with it.
    EXPECT_EQ(noCaptcha["retcode"], 1002);
    EXPECT_EQ(noCaptcha["data"]["showVerifyCode"], 1);
    EXPECT_EQ(login("harvest", "abc123456", "1234")["retcode"], 1002);
    EXPECT_EQ(login("harvest", "wrong", "8888")["data"]["showVerifyCode"], 1);

    state().setCaptchaText("Ab9x");
    EXPECT_EQ(login("harvest", "abc123456", "8888")["retcode"], 1002);
    // The captcha text set above is matched without regard to case: "aB9X" passes for "Ab9x".
    EXPECT_EQ(login("harvest", "abc123456", "aB9X")["retcode"], 0);
    // A success starts the count again; the phone is another login ID.
    EXPECT_EQ(login("harvest", "wrong")["data"]["showVerifyCode"], 0);
    EXPECT_EQ(login("13800138000")["retcode"], 0);
}

TEST_F(LoginServiceTest, RefreshFormsRenewTheAccessTokenAndThePurseValues) {
    json session = login("harvest")["data"];
    std::string id = session["passportId"], loginToken = session["loginToken"];
    // The purse goes in as a PURSE cookie here. At 543 it goes in as a "purse" header, and both
    // forms authenticate.
    svc::ServiceRequest::Pairs purseHeaders{{"accessToken", session["accessToken"]}, {"Cookie", "PURSE=" + session["PURSE"].get<std::string>()}};
    svc::ServiceRequest probe;
    probe.headers = purseHeaders;
    EXPECT_EQ(state().authenticate(probe).code, 0);
    EXPECT_EQ(state().authenticate(probe).userId, id);

    // A refresh with loginToken alone issues a new accessToken, returns no purse values and ends
    // the previous token.
    json token = post("/app/appLogin", {{"passportId", id}, {"loginToken", loginToken}});
    ASSERT_EQ(token["retcode"], 0) << token;
    std::string access = token["data"]["accessToken"];
    EXPECT_NE(access, session["accessToken"]);
    EXPECT_FALSE(token["data"].contains("PURSE"));
    EXPECT_EQ(state().authenticate(probe).code, -402);  // the old token is gone

    // Adding a live accessToken to the refresh returns new purse values.
    json purse = post("/app/appLogin", {{"passportId", id}, {"loginToken", loginToken}, {"accessToken", access}});
    ASSERT_EQ(purse["retcode"], 0) << purse;
    for (const char* key : {"PURSE", "purseid", "pursesign", "pursetimestamp"}) EXPECT_TRUE(purse["data"].contains(key));
    EXPECT_NE(purse["data"]["PURSE"], session["PURSE"]);
    probe.headers = {{"accessToken", access}, {"purse", purse["data"]["PURSE"]}};
    EXPECT_EQ(state().authenticate(probe).code, 0);

    // Expiry on the service clock: purse after an hour, the access token after two.
    runFor(3601);
    // After 3601 s the purse has expired (-403). Passing false as the second argument lets the
    // same probe pass, so that argument controls the purse check.
    EXPECT_EQ(state().authenticate(probe).code, -403);
    EXPECT_EQ(state().authenticate(probe, false).code, 0);
    // At 7201 s the access token has expired too. A purse refresh with it fails with -402, while a
    // loginToken-only refresh still works.
    runFor(3600);
    EXPECT_EQ(state().authenticate(probe).code, -402);
    EXPECT_EQ(post("/app/appLogin", {{"passportId", id}, {"loginToken", loginToken}, {"accessToken", access}})["retcode"],
              -402);
    EXPECT_EQ(post("/app/appLogin", {{"passportId", id}, {"loginToken", loginToken}})["retcode"], 0);

    // A loginToken presented for another passport, a missing loginToken or an expired loginToken
    // all give -401, the same code as a request with no credentials.
    EXPECT_EQ(post("/app/appLogin", {{"passportId", "20160002"}, {"loginToken", loginToken}})["retcode"], -401);
    EXPECT_EQ(post("/app/appLogin", {{"passportId", id}})["retcode"], -401);
    state().expireLoginTokens(id);
    EXPECT_EQ(post("/app/appLogin", {{"passportId", id}, {"loginToken", loginToken}})["retcode"], -401);
    svc::ServiceRequest anonymous;
    EXPECT_EQ(state().authenticate(anonymous).code, -401);
}

TEST_F(LoginServiceTest, FormTokensAreSingleUse) {
    json a = post("/mapi/common/refreshToken", {});
    json b = post("/mapi/common/refreshToken", {});
    ASSERT_EQ(a["retcode"], 0);
    std::string name = a["data"]["wqz.token.name"], token = a["data"]["wqz.token"];
    EXPECT_NE(token, b["data"]["wqz.token"].get<std::string>());
    // A wrong name still spends the token, so the pair from b can never be used afterwards.
    EXPECT_FALSE(state().consumeFormToken("other", b["data"]["wqz.token"]));  // a wrong name spends it too
    EXPECT_FALSE(state().consumeFormToken(b["data"]["wqz.token.name"], b["data"]["wqz.token"]));
    EXPECT_TRUE(state().consumeFormToken(name, token));
    EXPECT_FALSE(state().consumeFormToken(name, token));
    json c = post("/mapi/common/refreshToken", {});
    // After 601 s an unspent token is refused, so form tokens live for less than that.
    runFor(601);
    EXPECT_FALSE(state().consumeFormToken(c["data"]["wqz.token.name"], c["data"]["wqz.token"]));
}

TEST_F(LoginServiceTest, HooksUseTheEnvelopeOfThePathFamilyAndAdminIsLoopbackOnly) {
    // The ucenter family answers in resultCode and resultMsg with no retcode field. The count 1
    // limits the forced code to a single reply.
    state().forceEnvelopeCode("/ucenter/user/sendValidCode", 7, 1, "太频繁");
    json ucenter = post("/ucenter/user/sendValidCode", {});
    EXPECT_EQ(ucenter["resultCode"], 7);
    EXPECT_EQ(ucenter["resultMsg"], "太频繁");
    EXPECT_FALSE(ucenter.contains("retcode"));
    // With a count of 2, the next two logins get -402 and the third is handled normally.
    state().forceEnvelopeCode("/app/appLogin", -402, 2);
    EXPECT_EQ(login("harvest")["retcode"], -402);
    EXPECT_EQ(login("harvest")["retcode"], -402);
    EXPECT_EQ(login("harvest")["retcode"], 0);

    svc::ServiceRequest remote;
    remote.method = "POST";
    remote.path = "/__admin/reset";
    remote.remoteAddress = "10.1.2.3";
    EXPECT_EQ(service_->handle(remote).status, 403);
    remote.remoteAddress = "::1";
    EXPECT_EQ(service_->handle(remote).status, 200);
    // A reset from ::1 passes and clears the request log, including this test's own earlier
    // requests.
    EXPECT_TRUE(state().requestLog().empty());
}

} // namespace

namespace {

// What failed logins leave is kept per name only while it counts, and goes.
TEST_F(LoginServiceTest, FailedLoginsCountOnlyWhileTheyMatterAndTheirNamesGo) {
    EXPECT_EQ(login("harvest", "wrong")["data"]["showVerifyCode"], 0);
    EXPECT_EQ(login("harvest", "wrong")["data"]["showVerifyCode"], 1);
    for (int i = 0; i < 5; ++i) login("made-up-" + std::to_string(i), "wrong");
    // Six names are tracked: harvest and the five made-up IDs.
    EXPECT_EQ(state().failedLoginIDs(), 6u);

    runFor(svc::ServiceState::kLoginFailureLifetime - 1);
    EXPECT_EQ(login("harvest")["retcode"], 1002) << "the captcha is still due";
    // A failure just inside the lifetime keeps the count alive and becomes the new last failure.
    EXPECT_EQ(login("harvest", "wrong", "8888")["data"]["showVerifyCode"], 1) << "a third failure, the last one now";
    runFor(svc::ServiceState::kLoginFailureLifetime);
    EXPECT_EQ(login("harvest")["retcode"], 0) << "an hour after the last failure it counts no more";
    EXPECT_EQ(login("another", "wrong")["data"]["showVerifyCode"], 0);
    // Only "another" is left. harvest's success reset its count, and the made-up names' records
    // aged out and went when the next failure was recorded.
    EXPECT_EQ(state().failedLoginIDs(), 1u) << "the names whose failures ended went with the next failure";

    // However many names are tried, the oldest go first.
    for (size_t i = 0; i < svc::ServiceState::kFailedLoginIDs; ++i) state().recordLoginFailure("n" + std::to_string(i));
    EXPECT_EQ(state().failedLoginIDs(), svc::ServiceState::kFailedLoginIDs);
    EXPECT_EQ(state().loginFailures("another"), 0);
    EXPECT_EQ(state().loginFailures("n0"), 1);
}

// A user's logins are capped: the oldest ends first, the others hold.
TEST_F(LoginServiceTest, AUsersSessionsAreCappedTheOldestEndingFirst) {
    const size_t cap = svc::ServiceState::kSessionsPerUser;
    std::vector<json> sessions;
    // cap + 2 logins of the same user: the first two sessions are evicted and the rest hold,
    // alongside newbie's one session.
    for (size_t i = 0; i < cap + 2; ++i) sessions.push_back(login("harvest")["data"]);
    login("newbie");
    EXPECT_EQ(state().sessionsOf("20160001").size(), cap);
    EXPECT_EQ(state().sessionCount(), cap + 1);
    for (size_t i = 0; i < sessions.size(); ++i) {
        SCOPED_TRACE(i);
        const json& s = sessions[i];
        const json overview = post("/mapi/user/userInfoOverview", {},
                                   {{"accessToken", s["accessToken"]}, {"Cookie", "PURSE=" + s["PURSE"].get<std::string>()}});
        const json refresh = post("/app/appLogin", {{"passportId", s["passportId"]}, {"loginToken", s["loginToken"]}});
        // Evicted sessions fail both ways: their access token gets -402 and their loginToken
        // refresh gets -401.
        EXPECT_EQ(overview["retcode"], i < 2 ? -402 : 0);
        EXPECT_EQ(refresh["retcode"], i < 2 ? -401 : 0);
    }
    // The oldest surviving session is the third login.
    EXPECT_EQ(state().sessionsOf("20160001").front()->loginToken, sessions[2]["loginToken"]);

    // Ended logins go as new ones come, whoever they belong to.
    runFor(svc::ServiceState::kLoginTokenLifetime);
    // After a full login-token lifetime, a new login of any user clears every expired session,
    // leaving only the new one.
    login("newbie");
    EXPECT_EQ(state().sessionCount(), 1u);
}

} // namespace
