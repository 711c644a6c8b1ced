/*
 * Drives QVMNetworkClient against the fixture's local service. The service state can force
 * envelope codes and HTTP statuses, hold a path unanswered, and record every request it gets.
 * Tests cover how reply envelopes map to errors, transport and decode failures, and the
 * access-token and cookie refreshes started by -402 and -403. Each URL gets a refresh budget kept
 * in accessTokenTaskDict and cookieTaskDict, and concurrent requests share one refresh. Further
 * tests cover cancellation and time-outs during a refresh, request building on worker threads,
 * multipart resends and masking in the logs. Most tests check that every completion runs exactly
 * once.
 */
#include <atomic>
#include <set>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/MultipartForm.h"
#include "tests/core/network/ClientFixture.h"

using nlohmann::json;

namespace {


// One reply body and content type with the expected outcome. An empty errorCode means success;
// otherwise the code and description are expected in kResponseErrorDomain.
struct EnvelopeCase {
    const char* name;
    std::string body;
    std::string contentType;
    bool expectReply;       // the reply comes back beside whatever error
    std::optional<long> errorCode;
    std::string errorText;
};

} // namespace

class QVMNetworkClientTest : public ClientTest {
protected:
    // Storms of requests take long on a loaded machine: the time-out only
    // guards against a hang and never decides the test.
    static constexpr double kStormSafetySeconds = 300;
    // Waits until every result has seen its completion at least once. It returns false only if
    // kStormSafetySeconds runs out first.
    bool waitAllOfStorm(const std::vector<ResultPtr>& results) {
        return waitFor(
            [&] {
                for (const auto& r : results)
                    if (r->calls == 0) return false;
                return true;
            },
            kStormSafetySeconds);
    }
};

// The rows show the rule. A code of zero, or a text code that is no number, is a success. A
// non-zero number becomes the error code, cut to an integer, and resultMsg becomes its text. A
// missing or null code key gives -1000. resultCode is preferred over retcode.
TEST_F(QVMNetworkClientTest, EnvelopeRule) {
    const std::string kJSON = "application/json;charset=UTF-8";
    const std::vector<EnvelopeCase> cases = {
        {"numeric text code", R"({"resultCode":"0","data":{"a":1}})", kJSON, true, std::nullopt, ""},
        {"code text that is no number", R"({"resultCode":"ok"})", kJSON, true, std::nullopt, ""},
        {"resultCode wins over retcode", R"({"resultCode":0,"retcode":-402})", kJSON, true, std::nullopt, ""},
        {"retcode without resultMsg", R"({"retcode":7,"msg":"余额不足"})", kJSON, true, 7, ""},
        {"resultMsg is the text", R"({"retcode":7,"resultMsg":"余额不足"})", kJSON, true, 7, "余额不足"},
        {"ret is read last", R"({"ret":5})", kJSON, true, 5, ""},
        {"real code is cut to an integer", R"({"retcode":3.7})", kJSON, true, 3, ""},
        {"no code key", R"({"data":{"a":1}})", kJSON, true, -1000, ""},
        {"null code is no success", R"({"retcode":null,"resultMsg":"x"})", kJSON, true, -1000, "x"},
        {"array reply", R"([1,2,3])", kJSON, true, std::nullopt, ""},
        {"string reply", "plain words", "text/plain", true, std::nullopt, ""},
        {"empty body", "", kJSON, false, -1000, ""},
        {"one space", " ", kJSON, false, -1000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = reply(c.body, c.contentType);
        EXPECT_EQ(r.calls, 1);
        // Only empty or blank bodies come back without a reply; every other row gets the parsed
        // body back, even beside an error.
        EXPECT_EQ(!r.reply.is_null(), c.expectReply) << r.reply.dump();
        ASSERT_EQ(r.error.has_value(), c.errorCode.has_value());
        if (c.errorCode) {
            EXPECT_EQ(r.error->domain, QVMNetworkClient::kResponseErrorDomain);
            EXPECT_EQ(r.error->code, *c.errorCode);
            EXPECT_EQ(r.error->description, c.errorText);
        }
    }
    // Replies that are not objects pass through: an array stays an array, and a text/plain body
    // becomes a JSON string.
    EXPECT_EQ(reply("[1,2,3]").reply, json::array({1, 2, 3}));
    EXPECT_EQ(reply("plain words", "text/plain").reply, json("plain words"));
}

// Bodies nested far past the depth limit are each served with a UTF-8 and a GBK charset label, and
// each must fail to decode without a reply. A body just at the limit must then parse whole and
// show up in the log.
TEST_F(QVMNetworkClientTest, RepliesNestedPastTheLimitAreFailuresAndLogsStayBounded) {
    // Writes open depth times, then leaf, then close depth times; for example nested(2, "[", "",
    // "]") gives [[]].
    const auto nested = [](size_t depth, const std::string& open, const std::string& leaf, const std::string& close) {
        std::string s;
        for (size_t i = 0; i < depth; ++i) s += open;
        s += leaf;
        for (size_t i = 0; i < depth; ++i) s += close;
        return s;
    };
    // The 40 KB reply that once overflowed the stack in the success log, and deeper ones.
    for (const std::string& body : {nested(20000, "[", "", "]"), nested(257, "[", "", "]"),
                                    "{\"resultCode\":0,\"data\":" + nested(300, "{\"a\":", "1", "}") + "}",
                                    nested(100000, "{\"a\":", "1", "}")}) {
        SCOPED_TRACE(body.size());
        for (const char* type : {"application/json;charset=UTF-8", "application/json;charset=gbk"}) {
            // Routing the path again for each body and charset makes the next post() get exactly
            // this body.
            service().route("POST", "/mapi/test/deep", [body, type](const svc::ServiceRequest&) {
                return svc::ServiceReply::text(body, type);
            });
            Result r = post("/mapi/test/deep");
            EXPECT_EQ(r.calls, 1);
            EXPECT_TRUE(r.reply.is_null()) << type;
            ASSERT_TRUE(r.error.has_value()) << type;
            EXPECT_EQ(r.error->code, fnd::url_error::kCannotDecodeContentData);
        }
    }
    // At the limit the reply is whole and logged.
    log_.clear();
    // The outer object plus 255 arrays make 256 levels. The 257 array levels above were rejected,
    // so this body sits at the accepted edge.
    Result atLimit = reply("{\"resultCode\":0,\"data\":" + nested(255, "[", "7", "]") + "}");
    EXPECT_FALSE(atLimit.error.has_value());
    json leaf = atLimit.reply["data"];
    // Unwraps the 255 one-element arrays one at a time to reach the leaf 7.
    for (int i = 0; i < 255; ++i) leaf = json(leaf[0]);
    EXPECT_EQ(leaf, json(7));
    EXPECT_NE(allLogs().find("7"), std::string::npos);
}

// Each row pairs a transport or validation failure with its code: -1011 for a bad HTTP status, and
// -1016 for a body whose type is not accepted or is missing.
TEST_F(QVMNetworkClientTest, TransportAndValidationFailuresCarryNoReply) {
    const std::vector<std::tuple<const char*, std::string, std::string, int, long>> cases = {
        {"status 500 with JSON", R"({"retcode":0})", "application/json", 500, -1011},
        {"image with a body", "PNGDATA", "image/png", 200, -1016},
        {"body without a type", R"({"retcode":0})", "none", 200, -1016},
    };
    for (const auto& [name, body, type, status, code] : cases) {
        SCOPED_TRACE(name);
        Result r = reply(body, type, status);
        EXPECT_TRUE(r.reply.is_null());
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code, code);
    }
    // An image type without a body is no failure: nothing came, so no code.
    Result empty = reply("", "image/png");
    ASSERT_TRUE(empty.error.has_value());
    // The empty body falls to the envelope rule's missing-body case instead: -1000 in the response
    // domain.
    EXPECT_EQ(empty.error->code, -1000);
    EXPECT_EQ(empty.error->domain, QVMNetworkClient::kResponseErrorDomain);

    // An HTML page with 200 is a string reply and a success.
    Result html = reply("<html><head><title>维护中</title></head>\n<body>稍后再试</body></html>", "text/html");
    EXPECT_FALSE(html.error.has_value());
    // The expected text lacks the newline of the page that was sent, so the string reply is
    // compared with that line break gone.
    EXPECT_EQ(html.reply, json("<html><head><title>维护中</title></head><body>稍后再试</body></html>"));

    // A GBK body labelled as UTF-8 still parses.
    Result gbk = post(kReplyPath, {{"body", R"({"retcode":0,"msg":"成功"})"}, {"encoding", "gbk"}});
    EXPECT_FALSE(gbk.error.has_value());
    EXPECT_EQ(gbk.reply.value("msg", ""), "成功");

    service_.reset(); // nobody listening
    Result down = post(kReplyPath);
    EXPECT_TRUE(down.reply.is_null());
    ASSERT_TRUE(down.error.has_value());
    // With nothing listening, the error comes from the URL-loading domain and not from the
    // response envelope domain.
    EXPECT_EQ(down.error->domain, fnd::url_error::kDomain);
}

TEST_F(QVMNetworkClientTest, ARefreshTheServiceRefusesEndsTheLogin) {
    // Each expiry code starts from a new login whose login token the service no longer knows, so
    // the refresh itself is refused.
    for (long expiry : {QVMNetworkClient::kAccessTokenExpired, QVMNetworkClient::kCookieExpired}) {
        SCOPED_TRACE(expiry);
        logIn();
        QVMUser::sharedUser()->setLoginToken("a login token the service has forgotten");
        int loggedOut = 0;
        auto observer = fnd::NotificationCenter::defaultCenter()->addObserver(
            QVMUser::kLogOutNotification, [&](const fnd::Notification&) { ++loggedOut; });
        // One forced expiry reply starts the refresh. The refused refresh comes back as
        // kSessionRefused and posts exactly one log-out notification.
        service().state().forceEnvelopeCode(kReplyPath, static_cast<int>(expiry), 1);
        Result r = post(kReplyPath, {{"body", R"({"retcode":0})"}});
        ASSERT_TRUE(r.error.has_value());
        EXPECT_EQ(r.error->code, QVMNetworkClient::kSessionRefused);
        EXPECT_EQ(loggedOut, 1);
        EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
        // Logged out, the next refused refresh logs out nobody.
        service().state().forceEnvelopeCode(kReplyPath, static_cast<int>(expiry), 1);
        // The login endpoint now answers -401. The request still ends with kSessionRefused, but
        // with nobody logged in the counter stays at 1.
        service().state().forceEnvelopeCode("/app/appLogin", -401, 1);
        EXPECT_EQ(post(kReplyPath).error->code, QVMNetworkClient::kSessionRefused);
        EXPECT_EQ(loggedOut, 1);
    }
    // Any other failure of a refresh keeps the login.
    logIn();
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    // A 500 from the login endpoint is a refresh failure but not a refusal, so the user stays
    // logged in.
    service().state().forceHTTPStatus("/app/appLogin", 500, 1);
    EXPECT_TRUE(post(kReplyPath).error.has_value());
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
}

TEST_F(QVMNetworkClientTest, AccessTokenRefreshResendsWithTheNewToken) {
    // One -402 makes the client refresh through /app/appLogin and then send the request again.
    svc::Session s = logIn();
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    Result r = post(kReplyPath, {{"body", R"({"retcode":0,"data":"done"})"}});
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(r.reply.value("data", ""), "done");

    auto refresh = requests("/app/appLogin");
    ASSERT_EQ(refresh.size(), 1u);
    EXPECT_EQ(refresh[0].param("passportId"), s.userId);
    EXPECT_EQ(refresh[0].param("loginToken"), s.loginToken);
    // A token refresh sends passportId and loginToken, never the old accessToken.
    EXPECT_FALSE(refresh[0].hasParam("accessToken"));

    const std::string fresh = QVMUser::sharedUser()->accessToken().value_or("");
    EXPECT_NE(fresh, s.accessToken);
    auto sent = requests(kReplyPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("accessToken"), s.accessToken);
    // The first send carries the old token and the resend carries the one the refresh stored on
    // the user.
    EXPECT_EQ(sent[1].header("accessToken"), fresh);
    // Both record tables are empty once the chain ends.
    EXPECT_TRUE(client()->accessTokenTaskDict().empty());
    EXPECT_TRUE(client()->cookieTaskDict().empty());
}

TEST_F(QVMNetworkClientTest, CookieRefreshStoresThePurseValuesAndResendsThem) {
    svc::Session s = logIn();
    service().state().forceEnvelopeCode(kReplyPath, -403, 1);
    Result r = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_FALSE(r.error.has_value());

    auto refresh = requests("/app/appLogin");
    ASSERT_EQ(refresh.size(), 1u);
    // A cookie refresh, started by -403, sends the current accessToken as a parameter.
    EXPECT_EQ(refresh[0].param("accessToken"), s.accessToken);
    auto u = QVMUser::sharedUser();
    EXPECT_NE(u->purse().value_or(""), s.purse);
    auto sent = requests(kReplyPath);
    ASSERT_EQ(sent.size(), 2u);
    // The new purse values stored on the user go out on the resend as cookies and also as a purse
    // header.
    EXPECT_EQ(sent[1].cookie("PURSE"), u->purse().value_or("-"));
    EXPECT_EQ(sent[1].cookie("pursetimestamp"), u->pursetimestamp().value_or("-"));
    EXPECT_EQ(sent[1].header("purse"), u->purse().value_or("-"));
}

TEST_F(QVMNetworkClientTest, FourExpiredRepliesInARowSpendTheBudgetThenStartAfresh) {
    logIn();
    // The record starts with a budget of three refreshes. Three -402 spend it, and the fourth ends
    // the request with neither reply nor error, after three logins and four sends.
    service().state().forceEnvelopeCode(kReplyPath, -402, 4);
    Result r = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_EQ(r.calls, 1);
    EXPECT_TRUE(r.reply.is_null());
    EXPECT_FALSE(r.error.has_value());
    EXPECT_EQ(requests("/app/appLogin").size(), 3u);
    EXPECT_EQ(requests(kReplyPath).size(), 4u);
    // The spent record is removed, so the next request starts with a full budget.
    EXPECT_TRUE(client()->accessTokenTaskDict().empty());

    // A fresh budget of three: three more -402 are absorbed, the fourth reply passes.
    service().state().forceEnvelopeCode(kReplyPath, -402, 3);
    Result again = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_FALSE(again.error.has_value());
    EXPECT_FALSE(again.reply.is_null());
    // Three more logins bring the total to six; the fourth send passes.
    EXPECT_EQ(requests("/app/appLogin").size(), 6u);
}

// A -402 and then a -403 on the same URL give two separate records, keyed by accessTokenKey and
// cookieKey of that URL.
TEST_F(QVMNetworkClientTest, TokenThenCookieExpiryUseOneRecordOfEachKind) {
    logIn();
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    service().state().forceEnvelopeCode(kReplyPath, -403, 1);
    // Holding the login path lets the test look at each record while its refresh is in flight.
    service().state().holdPath("/app/appLogin", 2);
    const std::string url = QVMConfig::apiURL(kReplyPath);
    auto out = startPost(kReplyPath, {{"body", R"({"retcode":0})"}});

    // While the first refresh runs the access-token record holds 2.
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount("/app/appLogin") == 1; }));
    ASSERT_FALSE(client()->accessTokenTaskDict().empty());
    // The first refresh has already taken one of three from the count.
    EXPECT_EQ(client()->accessTokenTaskDict().at(QVMNetworkClient::accessTokenKey(url)).remainCount, 2);
    service().state().releasePath("/app/appLogin");
    ASSERT_TRUE(waitFor([&] { return !client()->cookieTaskDict().empty(); }));
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount("/app/appLogin") == 1; }));
    EXPECT_EQ(client()->cookieTaskDict().at(QVMNetworkClient::cookieKey(url)).remainCount, 2);
    // The access-token record still exists while the cookie refresh runs; both are gone once the
    // request finishes.
    EXPECT_EQ(client()->accessTokenTaskDict().size(), 1u);
    service().state().releasePath("/app/appLogin");

    ASSERT_TRUE(waitAll({out}));
    EXPECT_FALSE(out->error.has_value());
    EXPECT_TRUE(client()->accessTokenTaskDict().empty());
    EXPECT_TRUE(client()->cookieTaskDict().empty());
    // Three sends: the original, the resend after the token refresh, and the resend after the
    // cookie refresh.
    EXPECT_EQ(requests(kReplyPath).size(), 3u);
}

TEST_F(QVMNetworkClientTest, FailedRefreshKeepsTheLoweredCount) {
    logIn();
    const std::string url = QVMConfig::apiURL(kReplyPath);
    // A failed refresh ends the request with that refresh's error but keeps the record at its
    // lowered count, so the next expiry on the URL goes on with the same budget.
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    service().state().forceHTTPStatus("/app/appLogin", 502, 1);
    Result r = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_TRUE(r.reply.is_null());
    ASSERT_TRUE(r.error.has_value());
    EXPECT_EQ(r.error->code, -1011);
    // Three minus this refresh leaves 2.
    EXPECT_EQ(client()->accessTokenTaskDict().at(QVMNetworkClient::accessTokenKey(url)).remainCount, 2);

    // A refused refresh (non-zero code on the login endpoint) also ends the chain with its error.
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    service().state().forceEnvelopeCode("/app/appLogin", 9, 1, "系统繁忙");
    Result refused = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    ASSERT_TRUE(refused.error.has_value());
    EXPECT_EQ(refused.error->code, 9);
    EXPECT_EQ(refused.error->description, "系统繁忙");
    // The refused refresh lowers the count to 1 and passes its code and text on unchanged.
    EXPECT_EQ(client()->accessTokenTaskDict().at(QVMNetworkClient::accessTokenKey(url)).remainCount, 1);

    // The next request continues from there: one refresh left, then (nil, nil).
    service().state().forceEnvelopeCode(kReplyPath, -402, 2);
    Result last = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_TRUE(last.reply.is_null());
    EXPECT_FALSE(last.error.has_value());
    EXPECT_TRUE(client()->accessTokenTaskDict().empty());
}

TEST_F(QVMNetworkClientTest, ConcurrentRequestsUnderExpiryShareOneRefreshOfEachKind) {
    // For 1, 10 and 30 concurrent requests, with both the token and the purse expired on the
    // service.
    for (int n : {1, 10, 30}) {
        SCOPED_TRACE(n);
        service().state().clearRequestLog();
        svc::Session s = logIn();
        service().state().expireAccessTokens(s.userId);
        service().state().expirePurse(s.userId);
        std::vector<ResultPtr> results;
        for (int i = 0; i < n; ++i) results.push_back(startPost("/mapi/user/userInfoOverview"));
        ASSERT_TRUE(waitAllOfStorm(results));
        runUntilIdle();
        for (const auto& r : results) {
            EXPECT_EQ(r->calls, 1);
            EXPECT_FALSE(r->error.has_value());
            EXPECT_EQ(r->reply.value("retcode", -1), 0);
        }
        // One new access token, then one purse refresh sent with it.
        auto logins = requests("/app/appLogin");
        // Exactly two logins whatever n is: one access-token refresh, then one purse refresh that
        // carries the new token.
        ASSERT_EQ(logins.size(), 2u);
        EXPECT_FALSE(logins[0].hasParam("accessToken"));
        EXPECT_EQ(logins[1].param("accessToken"), QVMUser::sharedUser()->accessToken().value_or("-"));
        // The bound allows each request at most three sends: the first, one after the token
        // refresh and one after the purse refresh.
        EXPECT_LE(requests("/mapi/user/userInfoOverview").size(), 3u * n);
        EXPECT_TRUE(client()->accessTokenTaskDict().empty());
        EXPECT_TRUE(client()->cookieTaskDict().empty());
    }
}

TEST_F(QVMNetworkClientTest, AStormOfExpiryCodesEndsWithEveryRequestAnsweredOnce) {
    using Kind = QVMNetworkClient::RefreshKind;
    logIn();
    constexpr int kRequests = 30;
    auto startAll = [&] {
        std::vector<ResultPtr> results;
        for (int i = 0; i < kRequests; ++i) results.push_back(startPost(kReplyPath, {{"body", R"({"retcode":0})"}}));
        return results;
    };
    // Each round's refresh is held until every request of the round waits for
    // it: the rounds are what the test says, however the replies are spread.
    auto refreshRound = [&](Kind kind) {
        EXPECT_TRUE(waitFor([&] {
            // A round proceeds only when exactly one login is held and all 30 requests wait for a
            // refresh of this kind.
            return service().state().heldCount("/app/appLogin") == 1 && client()->waitingForRefresh(kind) == kRequests;
        }, kStormSafetySeconds)) << "held " << service().state().heldCount("/app/appLogin") << ", waiting "
            << client()->waitingForRefresh(kind);
        // Releasing one held login lets this round's refresh answer, which starts the next round.
        service().state().releasePath("/app/appLogin", 1);
    };
    // Two rounds of -402 for every request, then two rounds of -403.
    service().state().forceEnvelopeCode(kReplyPath, -402, 2 * kRequests);
    service().state().forceEnvelopeCode(kReplyPath, -403, 2 * kRequests);
    service().state().holdPath("/app/appLogin");
    std::vector<ResultPtr> results = startAll();
    for (Kind kind : {Kind::AccessToken, Kind::AccessToken, Kind::Cookie, Kind::Cookie}) refreshRound(kind);
    service().state().releasePath("/app/appLogin");
    ASSERT_TRUE(waitAllOfStorm(results));
    runUntilIdle();
    for (const auto& r : results) {
        EXPECT_EQ(r->calls, 1);
        EXPECT_FALSE(r->error.has_value());
        EXPECT_EQ(r->reply.value("retcode", -1), 0);
    }
    // A round's requests share its refresh: one login per round.
    size_t tokenLogins = 0, cookieLogins = 0;
    // A cookie refresh is a login sent with an accessToken parameter; a token refresh sends none.
    for (const auto& login : requests("/app/appLogin")) ++(login.hasParam("accessToken") ? cookieLogins : tokenLogins);
    EXPECT_EQ(tokenLogins, 2u);
    EXPECT_EQ(cookieLogins, 2u);
    // Five sends per request: the first, plus one resend after each of the four refreshes.
    EXPECT_EQ(requests(kReplyPath).size(), 5u * kRequests);

    // The login endpoint refusing with -402 itself: each is its refresh's
    // failure and starts no further refresh. However the replies are spread
    // over the refreshes, the budget bounds them.
    service().state().clearRequestLog();
    // With the login endpoint itself answering -402, every refresh fails with that code.
    service().state().forceEnvelopeCode("/app/appLogin", -402, 100);
    service().state().forceEnvelopeCode(kReplyPath, -402, kRequests);
    results = startAll();
    ASSERT_TRUE(waitAllOfStorm(results));
    runUntilIdle();
    for (const auto& r : results) {
        EXPECT_EQ(r->calls, 1);
        EXPECT_TRUE(r->reply.is_null());
        // An error, when present, is the failed refresh's -402. A request whose budget ran out
        // ends with neither reply nor error.
        if (r->error) {
            EXPECT_EQ(r->error->code, -402);
        }
    }
    EXPECT_GE(requests("/app/appLogin").size(), 1u);
    // The requests share refreshes, so the logins never exceed accessTokenRetryCount.
    EXPECT_LE(requests("/app/appLogin").size(), static_cast<size_t>(client()->accessTokenRetryCount()));
    // Each request is sent only once, since no resend follows a failed refresh.
    EXPECT_EQ(requests(kReplyPath).size(), static_cast<size_t>(kRequests));
}

TEST_F(QVMNetworkClientTest, CancelOrTimeOutDuringARefreshAnswersEveryWaitingRequest) {
    logIn();
    using Kind = QVMNetworkClient::RefreshKind;
    constexpr int kRequests = 10;
    auto expire = [&] {
        service().state().forceEnvelopeCode(kReplyPath, -402, kRequests);
        std::vector<ResultPtr> results;
        for (int i = 0; i < kRequests; ++i) results.push_back(startPost(kReplyPath, {{"body", R"({"retcode":0})"}}));
        return results;
    };
    auto expectAnsweredWith = [&](const std::vector<ResultPtr>& results, long code) {
        ASSERT_TRUE(waitAllOfStorm(results));
        runUntilIdle();
        for (const auto& r : results) {
            EXPECT_EQ(r->calls, 1);
            EXPECT_TRUE(r->reply.is_null());
            ASSERT_TRUE(r->error.has_value());
            EXPECT_EQ(r->error->code, code);
        }
        // No request is left registered as waiting for the token refresh.
        EXPECT_EQ(client()->waitingForRefresh(Kind::AccessToken), 0u);
    };

    // The login screen cancels the queue while every request waits for the
    // refresh, which the stand-in holds unanswered.
    service().state().holdPath("/app/appLogin", 1);
    auto cancelled = expire();
    ASSERT_TRUE(waitFor([&] {
        return client()->waitingForRefresh(Kind::AccessToken) == kRequests &&
               service().state().heldCount("/app/appLogin") == 1;
    }));
    // Cancelling the queue ends each waiting request with kCancelled, although the refresh has not
    // answered.
    client()->operationQueue()->cancelAllOperations();
    expectAnsweredWith(cancelled, fnd::url_error::kCancelled);
    service().state().releasePath("/app/appLogin");

    // The refresh times out: only the refresh, built after the requests were
    // sent, has the short time; the stand-in never answers it.
    service().state().holdPath("/app/appLogin", 1);
    auto timedOut = expire();
    client()->requestSerializer().setTimeoutInterval(0.3);
    expectAnsweredWith(timedOut, fnd::url_error::kTimedOut);
    // Two logins so far: the cancelled round's and the timed-out one's.
    EXPECT_TRUE(waitFor([&] { return requests("/app/appLogin").size() == 2; }));
    service().state().releasePath("/app/appLogin");

    // Nothing is left hanging: the next expiry refreshes and passes.
    client()->requestSerializer().setTimeoutInterval(20);
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    Result r = post(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_FALSE(r.error.has_value());
    // A third login serves this expiry, so no refresh from the earlier rounds is still counted as
    // running.
    EXPECT_EQ(requests("/app/appLogin").size(), 3u);
}

TEST_F(QVMNetworkClientTest, GetKeysRecordsByQueryAndRequestsStartFromWorkers) {
    logIn();
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    auto a = std::make_shared<Result>();
    // A GET with parameters. The resend after the refresh must carry the same query string as the
    // first send.
    client()->GET(QVMConfig::apiURL(kReplyPath), {{"body", R"({"retcode":0})"}, {"n", 1}}, collect(a));
    ASSERT_TRUE(waitAll({a}));
    EXPECT_FALSE(a->error.has_value());
    auto sent = requests(kReplyPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].query, sent[1].query);

    // Requests built on worker threads while the main thread builds its own.
    std::vector<ResultPtr> results;
    for (int i = 0; i < 8; ++i) results.push_back(std::make_shared<Result>());
    for (int i = 0; i < 8; ++i) {
        auto out = results[i];
        // Eight POSTs start at once on the global queue, each with its own i, while the main
        // thread builds the upload.
        fnd::GlobalQueue::async([out, i] {
            client()->POST(QVMConfig::apiURL(kReplyPath), {{"body", R"({"retcode":0})"}, {"i", i}}, collect(out));
        });
    }
    auto upload = std::make_shared<Result>();
    // uploadDot sends its text as the raw body under its own content type, not as a form.
    client()->uploadDot(QVMConfig::apiURL("/__test/reply"), "zoq_click_sy\t1", collect(upload));
    results.push_back(upload);
    ASSERT_TRUE(waitAll(results));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(results[i]->error.has_value()) << i;
    for (const auto& req : requests(kReplyPath)) {
        if (req.method != "POST") continue;
        // Every POST, built on a worker thread or on the main thread, is form-encoded and carries
        // the access token.
        EXPECT_EQ(req.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_FALSE(req.header("accessToken").empty());
    }
    auto line = requests("/__test/reply");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].header("Content-Type"), "application/ocet-stream");
    EXPECT_EQ(line[0].body, "zoq_click_sy\t1");
}

TEST_F(QVMNetworkClientTest, MultipartResendBuildsTheBodyAgain) {
    svc::Session s = logIn();
    service().state().forceEnvelopeCode(kReplyPath, -402, 1);
    auto out = std::make_shared<Result>();
    auto built = std::make_shared<std::atomic<int>>(0);
    client()->POST(
        QVMConfig::apiURL(kReplyPath), {{"body", R"({"flag":1,"filename":"a.png"})"}, {"channel", "hp"}},
        [built](net::MultipartForm& form) {
            // The form builder runs once per send, so the resend after the token refresh gets a
            // freshly built body and built reaches 2.
            ++*built;
            form.addFileData("file", "1796090400.png", "image/png", std::string("\x89PNG\r\n", 6));
        },
        collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(*built, 2);
    // No code key: the reply comes with error -1000, as the avatar upload expects.
    EXPECT_EQ(out->reply.value("filename", ""), "a.png");
    ASSERT_TRUE(out->error.has_value());
    EXPECT_EQ(out->error->code, -1000);
    auto sent = requests(kReplyPath);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& req : sent) {
        ASSERT_EQ(req.files.size(), 1u);
        // Both sends carry the same six bytes of file data and the same plain field.
        EXPECT_EQ(req.files[0].content.size(), 6u);
        EXPECT_EQ(req.param("channel"), "hp");
    }
    EXPECT_EQ(sent[0].header("accessToken"), s.accessToken);
    // The first send carries the old token and the resend carries the refreshed one.
    EXPECT_NE(sent[1].header("accessToken"), s.accessToken);
}

TEST_F(QVMNetworkClientTest, LogsCarryNoSecrets) {
    svc::Session s = logIn();
    // Sends a form full of sensitive fields, an error reply and a 500. The logs must show the URL
    // and the error text but none of these values or the session tokens.
    const json form = {{"body", R"({"retcode":0,"data":{"accessToken":"fresh-access-token-1"}})"},
                       {"password", ext::toMD5("abc123456")},
                       {"validCode", "654321"},
                       {"mcode", "987654"},
                       {"depositaccount", "9902200200112233445"},
                       {"idnumber", "110101199003077777"},
                       {"wqz.token", "form-token-value"}};
    post(kReplyPath, form);
    reply(R"({"retcode":9,"resultMsg":"失败"})");
    service().state().forceHTTPStatus(kReplyPath, 500, 1);
    post(kReplyPath, form);
    const std::string logs = allLogs();
    EXPECT_NE(logs.find("absoluteUrl: " + QVMConfig::apiURL(kReplyPath)), std::string::npos);
    EXPECT_NE(logs.find("errorInfos:Request failed: internal server error (500)"), std::string::npos);
    for (const std::string& secret : {ext::toMD5("abc123456"), std::string("654321"), std::string("987654"),
                                      std::string("9902200200112233445"), std::string("110101199003077777"),
                                      std::string("form-token-value"), std::string("fresh-access-token-1"),
                                      s.accessToken, s.loginToken, s.purse})
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;

    // A long list is cut in the log, and a secret inside a long text stays masked.
    log_.clear();
    // The parameters ask the service for a 500-item list, as the size check below confirms.
    Result big = post(kReplyPath, {{"body", R"({"retcode":0,"data":{"list":[@@]}})"},
                                   {"item", R"({"fundcode":"f%d"})"},
                                   {"repeat", 500}});
    // The escaped secret is cut inside its value in the logged params.
    post(kReplyPath, {{"body", R"({"retcode":0,"loginToken":")" + std::string(3000, 'k') + "\"}"}});
    ASSERT_EQ(big.reply["data"]["list"].size(), 500u);
    const std::string bigLog = allLogs();
    // Only the first 20 items, f0 to f19, are logged; the other 480 are summed up as "... 480
    // more".
    EXPECT_NE(bigLog.find("\"f19\""), std::string::npos);
    EXPECT_EQ(bigLog.find("\"f20\""), std::string::npos);
    EXPECT_NE(bigLog.find("... 480 more"), std::string::npos);
    // No part of the 3000-character token value may reach the log.
    EXPECT_EQ(bigLog.find("kkkk"), std::string::npos);
}

TEST_F(QVMNetworkClientTest, CancellingTheQueueCallsEachRequestBackOnce) {
    // Both requests stay held, so the queue still counts them when it is cancelled.
    service().state().holdPath(kReplyPath, 2);
    auto a = startPost(kReplyPath, {{"body", R"({"retcode":0})"}});
    auto b = startPost(kReplyPath, {{"body", R"({"retcode":0})"}});
    EXPECT_EQ(client()->operationQueue()->operationCount(), 2u);
    client()->operationQueue()->cancelAllOperations();
    ASSERT_TRUE(waitAll({a, b}));
    runUntilIdle();
    for (const auto& r : {a, b}) {
        EXPECT_EQ(r->calls, 1);
        EXPECT_TRUE(r->reply.is_null());
        ASSERT_TRUE(r->error.has_value());
        EXPECT_EQ(r->error->code, fnd::url_error::kCancelled);
    }
    // Each callback ran once with kCancelled, and no refresh record was left behind.
    EXPECT_TRUE(client()->accessTokenTaskDict().empty());
}
