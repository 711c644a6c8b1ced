/*
 * Checks how QVMSONRequestSerializer builds requests. Against the fixture's service it covers
 * device and session headers, purse cookies by login state, cookies from the shared jar, and
 * caller headers and parameter encoding. Without a service it checks form, query, raw-upload and
 * multipart bodies directly. sentOnce clears the request log, posts once and returns the single
 * request that reached the reply path.
 */
#include "core/network/QVMSONRequestSerializer.h"
#include "platform/net/CookieStore.h"
#include "platform/net/MultipartForm.h"
#include "tests/core/network/ClientFixture.h"

using nlohmann::json;

class QVMSONRequestSerializerTest : public ClientTest {
protected:
    // Returns an empty request when nothing was sent; the size expectation has already failed by
    // then.
    svc::ServiceRequest sentOnce(const json& params = {{"body", R"({"retcode":0})"}}) {
        service().state().clearRequestLog();
        post("/mapi/test/reply", params);
        auto sent = requests("/mapi/test/reply");
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? svc::ServiceRequest{} : sent[0];
    }
};

TEST_F(QVMSONRequestSerializerTest, PurseCookiesFollowTheLoginState) {
    // Logged out: device headers, no session fields, no cookie.
    svc::ServiceRequest out = sentOnce();
    EXPECT_EQ(out.header("paltid"), "IOS");
    EXPECT_EQ(out.header("api"), "app");
    EXPECT_EQ(out.header("Cookie"), "");
    EXPECT_EQ(out.header("accessToken"), "");

    // The purse cookie and the purse header go out only when all four purse values are present;
    // with three, only the access token is sent.
    svc::Session s = logIn(false); // three of the four purse values
    svc::ServiceRequest partial = sentOnce();
    EXPECT_EQ(partial.header("Cookie"), "");
    EXPECT_EQ(partial.header("purse"), "");
    EXPECT_EQ(partial.header("accessToken"), s.accessToken);

    QVMUser::sharedUser()->setPursetimestamp(s.purseTimestamp);
    svc::ServiceRequest in = sentOnce();
    // The Cookie header joins PURSE, purseid, pursesign and pursetimestamp in that order with ";
    // ".
    EXPECT_EQ(in.header("Cookie"), "PURSE=" + s.purse + "; purseid=" + s.purseId + "; pursesign=" + s.purseSign +
                                       "; pursetimestamp=" + s.purseTimestamp);
    EXPECT_EQ(in.header("purseid"), s.purseId);
    EXPECT_EQ(in.header("passportId"), s.userId);
}

TEST_F(QVMSONRequestSerializerTest, StoredCookiesTravelBesideThePurseCookies) {
    svc::Session s = logIn();
    // The captcha host (plain HTTP) sets its session cookie into the shared jar.
    net::HTTPRequest captcha;
    captcha.url = service().captchaBase() + "/register/service/create?v=1";
    const auto image = send(std::move(captcha));
    EXPECT_FALSE(image.error.has_value());
    const std::string set = image.response.headers.value("Set-Cookie");
    // Keeps the name=value part in front of the first cookie attribute.
    const std::string session = set.substr(0, set.find(';'));
    ASSERT_EQ(session.rfind("CAPTCHASESSION=", 0), 0u) << set;
    svc::ServiceRequest in = sentOnce();
    // The jar's captcha cookie and the purse cookies travel in the same request.
    EXPECT_EQ("CAPTCHASESSION=" + in.cookie("CAPTCHASESSION"), session);
    EXPECT_EQ(in.cookie("PURSE"), s.purse);
    EXPECT_EQ(in.cookie("pursetimestamp"), s.purseTimestamp);
}

TEST_F(QVMSONRequestSerializerTest, CallerHeadersAndParameters) {
    client()->requestSerializer().setValue("custom-model", "model");
    net::HTTPHeaders extra;
    extra.set("X-Trace", "t1");
    client()->setAppendHeaders(extra);
    // The expectations below show the encoding: a boolean as 1, numbers as text, and each array
    // element under the key with a [] suffix.
    svc::ServiceRequest r = sentOnce({{"body", R"({"retcode":0})"}, {"amount", 12.5}, {"agree", true},
                                      {"count", 3}, {"name", "张三 & co"}, {"tags", {"a", "b"}}});
    EXPECT_EQ(r.header("model"), "custom-model");
    EXPECT_EQ(r.header("X-Trace"), "t1");
    EXPECT_FALSE(r.header("devid").empty());
    EXPECT_EQ(r.param("amount"), "12.5");
    EXPECT_EQ(r.param("agree"), "1");
    EXPECT_EQ(r.param("count"), "3");
    EXPECT_EQ(r.param("name"), "张三 & co");
    EXPECT_EQ(r.param("tags[]"), "a");
}

class QVMSONRequestSerializerUnit : public harness::HarvestTest {};

TEST_F(QVMSONRequestSerializerUnit, BuildsFormsQueriesAndUploads) {
    QVMSONRequestSerializer s;
    const json params = {{"b", 2}, {"a", "x y"}, {"nested", {{"k", "v"}}}};
    net::HTTPRequest get = s.requestWithMethod("GET", "https://h/p?z=1", params);
    // Keys are sorted and appended to the existing query with &. Spaces become %20, and a nested
    // key becomes key[sub], percent-encoded.
    EXPECT_EQ(get.url, "https://h/p?z=1&a=x%20y&b=2&nested%5Bk%5D=v");
    EXPECT_TRUE(get.body.empty());
    // With no time-out set, a request gets 20 seconds.
    EXPECT_DOUBLE_EQ(get.timeout, 20.0);

    net::HTTPRequest post = s.requestWithMethod("POST", "https://h/p", params);
    EXPECT_EQ(post.body, "a=x%20y&b=2&nested%5Bk%5D=v");
    EXPECT_EQ(post.headers.value("Content-Type"), "application/x-www-form-urlencoded");

    // Passing an UploadDot switches only that one request to a raw body with its own content type.
    const QVMSONRequestSerializer::UploadDot upload{std::string("k\tv")};
    net::HTTPRequest line = s.requestWithMethod("POST", "https://h/app/collect", nullptr, &upload);
    EXPECT_EQ(line.body, "k\tv");
    EXPECT_EQ(line.headers.value("Content-Type"), "application/ocet-stream");
    // The mode belonged to that one request.
    EXPECT_EQ(s.requestWithMethod("POST", "https://h/p", params).headers.value("Content-Type"),
              "application/x-www-form-urlencoded");

    net::HTTPRequest multi = s.multipartFormRequestWithMethod(
        "POST", "https://h/up", {{"backJson", "1"}},
        [](net::MultipartForm& f) { f.addFileData("file", "a.png", "image/png", "data"); });
    EXPECT_NE(multi.headers.value("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
    EXPECT_NE(multi.body.find("name=\"backJson\""), std::string::npos);
    // The form fields come before the file part in the multipart body.
    EXPECT_LT(multi.body.find("backJson"), multi.body.find("a.png"));
}
