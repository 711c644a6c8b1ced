#include <string>
#include <vector>

#include "core/network/QVMConfig.h"
#include "core/network/QVMHostCheck.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPMessage.h"
#include "platform/testing/HarvestTest.h"

namespace {

class QVMHostCheckTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://api.harvest.test");
    }
};

struct HostCase {
    std::string address;
    bool service;
};

TEST_F(QVMHostCheckTest, OnlyPlainAddressesOfTheAPIOriginPass) {
    const std::vector<HostCase> cases = {
        {"https://api.harvest.test/m/a.do?x=1", true},
        {"https://api.harvest.test", true},
        {"HTTPS://API.Harvest.Test:443/m/a.do", true},
        {"https://api.harvest.test#frag@evil.example", true},
        {"https://api.harvest.test//evil.example/m", true},  // a path on the API host
        // Another host, port or scheme.
        {"https://evil.example/m/a.do?next=https://api.harvest.test/", false},
        {"https://api.harvest.test.evil.example/m/a.do", false},
        {"https://api.harvest.test./m/a.do", false},
        {"https://api.harvest.test:8443/m/a.do", false},
        {"http://api.harvest.test/m/a.do", false},
        {"ftp://api.harvest.test/m/a.do", false},
        {"javascript://api.harvest.test/%0Aalert(1)", false},
        // Authorities that parsers read two ways.
        {"https://evil.example\\@api.harvest.test/", false},
        {"https://evil.example%2f@api.harvest.test/", false},
        {"https://evil.example\t@api.harvest.test/", false},
        {"https://api.harvest.test@evil.example/m/a.do", false},
        {"https://user:pass@api.harvest.test/m/a.do", false},
        {"https://@api.harvest.test/m/a.do", false},
        {"https://api.harvest.test\\evil.example/", false},
        {"https://api.harvest%2Etest/", false},
        {"https://api.harvest.test /m/a.do", false},
        {"https://api.harvest.te\nst/", false},
        {"https://api.h\xD0\xB0rvest.test/", false},  // a Cyrillic letter
        {"https://api.harvest.test:99999/", false},
        // No absolute address.
        {" https://api.harvest.test/", false},
        {"//api.harvest.test/m/a.do", false},
        {"https:api.harvest.test/m/a.do", false},
        {"https:///api.harvest.test/", false},
        {"/m/a.do", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(QVMHostCheck::isServiceURL(c.address), c.service) << c.address;

    // The port of a base that names one must match exactly.
    const std::string base = "https://127.0.0.1:8443";
    EXPECT_TRUE(QVMHostCheck::isServiceURL("https://127.0.0.1:8443/m", base));
    EXPECT_FALSE(QVMHostCheck::isServiceURL("https://127.0.0.1/m", base));
    EXPECT_FALSE(QVMHostCheck::isServiceURL("https://127.0.0.1:8443/m", ""));
    // The check handed to other threads keeps the base of the moment it was made.
    auto check = QVMHostCheck::serviceCheck();
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, base);
    EXPECT_TRUE(check("https://api.harvest.test/m"));
    EXPECT_FALSE(QVMHostCheck::isServiceURL("https://api.harvest.test/m"));
}

TEST_F(QVMHostCheckTest, SessionFieldsAreRemovedForOtherHostsAndScopedForTheAPIHost) {
    auto request = [](const std::string& url) {
        net::HTTPRequest r;
        r.url = url;
        r.headers.set("accessToken", "t");
        r.headers.set("purse", "p");
        r.headers.set("Cookie", "PURSE=p");
        r.headers.set("devid", "d");
        return r;
    };
    net::HTTPRequest away = request("https://evil.example\\@api.harvest.test/");
    QVMHostCheck::limitToServiceHost(away);
    EXPECT_FALSE(away.scope);
    for (const char* field : {"accessToken", "purse", "Cookie"}) EXPECT_FALSE(away.headers.has(field)) << field;
    EXPECT_EQ(away.headers.value("devid"), "d");

    net::HTTPRequest home = request("https://api.harvest.test/mapi/x");
    QVMHostCheck::limitToServiceHost(home);
    EXPECT_EQ(home.headers.size(), 4u);
    ASSERT_TRUE(home.scope);
    EXPECT_TRUE(home.scope->covers("ACCESSTOKEN"));
    EXPECT_FALSE(home.scope->covers("devid"));
    EXPECT_TRUE(home.scope->allows("https://api.harvest.test/next"));
    EXPECT_FALSE(home.scope->allows("https://evil.example/"));

    // Every field of an H5 request is kept home.
    net::HTTPRequest page = request("https://api.harvest.test/m/a.do");
    QVMHostCheck::limitHeadersToServiceHost(page);
    ASSERT_TRUE(page.scope);
    EXPECT_TRUE(page.scope->covers("devid"));
    net::HTTPRequest foreignPage = request("https://evil.example/m/a.do");
    QVMHostCheck::limitHeadersToServiceHost(foreignPage);
    EXPECT_TRUE(foreignPage.headers.empty());
}

} // namespace
