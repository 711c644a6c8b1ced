#include <string>

#include "core/network/QVMHostCheck.h"
#include "platform/net/CookieStore.h"
#include "platform/net/ImageLoader.h"
#include "tests/core/network/ClientFixture.h"

using nlohmann::json;

namespace {

// What a logged-in request carries and no other origin may see.
const char* const kSessionFields[] = {"accessToken", "passportId", "userName",       "mobile", "mobleno",
                                      "purse",       "purseid",    "pursesign",      "pursetimestamp", "abc",
                                      "Cookie"};

class SessionRedirectTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        // A cookie of the loopback host: another port is the same host to the cookie rules.
        ASSERT_FALSE(get("/__admin/setCookie?name=jar&value=1&attributes=Path%3D%2F").error);
    }

    void expectNoSession(const svc::ServiceRequest& seen) {
        for (const char* field : kSessionFields) EXPECT_EQ(seen.header(field), "") << field;
    }
};

TEST_F(SessionRedirectTest, TheNetworkClientKeepsTheSessionOnTheAPIHost) {
    svc::Session s = logIn();
    svc::Service& other = otherOrigin();
    const std::string there = other.baseURL() + "/__test/reply?body=" + net::percentEncode(R"({"retcode":0,"data":"there"})");

    // A POST answered by a redirect elsewhere: 302 (as a GET) and 307 (as a POST).
    for (int status : {302, 307}) {
        auto out = std::make_shared<Result>();
        client()->POST(redirectURL(there, status), {{"n", status}}, collect(out));
        ASSERT_TRUE(waitAll({out}));
        EXPECT_FALSE(out->error.has_value());
        EXPECT_EQ(out->reply.value("data", ""), "there");
    }
    auto sent = requests("/__test/redirect");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("accessToken"), s.accessToken);
    EXPECT_EQ(sent[0].cookie("PURSE"), s.purse);
    auto away = other.state().requestLog("/__test/reply");
    ASSERT_EQ(away.size(), 2u);
    EXPECT_EQ(away[1].method, "POST");
    EXPECT_EQ(away[1].param("n"), "307");
    for (const auto& seen : away) {
        expectNoSession(seen);
        EXPECT_FALSE(seen.header("devid").empty());  // device fields are no session
    }

    // A redirect within the API host keeps the session.
    auto home = std::make_shared<Result>();
    client()->GET(redirectURL(QVMConfig::apiURL("/mapi/test/reply?body=%7B%22retcode%22%3A0%7D")), nullptr,
                  collect(home));
    ASSERT_TRUE(waitAll({home}));
    EXPECT_FALSE(home->error.has_value());
    auto within = requests("/mapi/test/reply");
    ASSERT_EQ(within.size(), 1u);
    EXPECT_EQ(within[0].header("accessToken"), s.accessToken);
    EXPECT_EQ(within[0].cookie("PURSE"), s.purse);
    EXPECT_EQ(within[0].cookie("jar"), "1");

    // A request for another host never carries it, redirect or not.
    auto direct = std::make_shared<Result>();
    client()->GET(there, nullptr, collect(direct));
    ASSERT_TRUE(waitAll({direct}));
    away = other.state().requestLog("/__test/reply");
    ASSERT_EQ(away.size(), 3u);
    for (const char* field : kSessionFields) {
        if (std::string(field) != "Cookie") {
            EXPECT_EQ(away[2].header(field), "") << field;
        }
    }
    EXPECT_EQ(away[2].cookie("PURSE"), "");  // only the store's own cookies of that host
}

TEST_F(SessionRedirectTest, TheImageLoaderSendsCookiesOnlyToTheAPIHost) {
    svc::Service& other = otherOrigin();
    const std::string picture = other.baseURL() + "/__test/reply?contentType=image%2Fpng&body=PNG";
    net::ImageLoader::Options options;
    options.handleCookies = true;
    options.refreshCached = true;
    options.cookieOrigin = QVMHostCheck::serviceCheck();
    auto load = [&](const std::string& address) {
        auto done = std::make_shared<std::optional<std::string>>();
        net::ImageLoader::shared()->load(address, options,
                                         [done](const std::string& data, const auto& error, bool) {
                                             *done = error ? "error" : data;
                                         });
        EXPECT_TRUE(waitFor([done] { return done->has_value(); }));
        return done->value_or("");
    };
    EXPECT_EQ(load(redirectURL(picture)), "PNG");
    EXPECT_EQ(requests("/__test/redirect").at(0).cookie("jar"), "1");
    EXPECT_EQ(other.state().requestLog("/__test/reply").at(0).header("Cookie"), "");
    // Not even a direct load of another host gets the loopback host's cookie.
    EXPECT_EQ(load(picture + "&direct=1"), "PNG");
    EXPECT_EQ(other.state().requestLog("/__test/reply").at(1).header("Cookie"), "");
}

} // namespace
