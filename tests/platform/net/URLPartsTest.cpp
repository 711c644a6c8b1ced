/*
 * A table test of how net::URLParts::parse reads the authority. For each URL it checks whether
 * parse accepts it, and for accepted ones it compares host and port. An empty or absent port takes
 * the scheme default: 443 for https, 80 for http.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/URLParts.h"

namespace {

// One row: the URL, whether parse must accept it, and for accepted rows the host (IPv6 without its
// brackets) and the port.
struct PortCase {
    std::string url;
    bool valid;
    std::string host;
    int port;
};

// The authority decides where a request and its session go: a port or
// address that another parser would read differently makes the URL invalid.
TEST(URLPartsTest, PortsAndAddressesAreReadStrictly) {
    // ":080" reads as 80 but ":000443" is refused. Signs, spaces, letters, non-ASCII bytes and
    // ports past 65535 are refused. Text right after an IPv6 host's brackets is refused unless an
    // "@" turns the brackets into user info.
    const std::vector<PortCase> cases = {
        {"https://api.harvest.test/", true, "api.harvest.test", 443},
        {"http://api.harvest.test/", true, "api.harvest.test", 80},
        {"https://api.harvest.test:/m", true, "api.harvest.test", 443},
        {"https://api.harvest.test:8443/m", true, "api.harvest.test", 8443},
        {"https://api.harvest.test:080/m", true, "api.harvest.test", 80},
        {"https://api.harvest.test:65535/m", true, "api.harvest.test", 65535},
        {"https://api.harvest.test:65536/m", false, "", 0},
        {"https://api.harvest.test:99999/m", false, "", 0},
        {"https://api.harvest.test:000443/m", false, "", 0},
        {"https://api.harvest.test:+443/m", false, "", 0},
        {"https://api.harvest.test: 443/m", false, "", 0},
        {"https://api.harvest.test:4x3/m", false, "", 0},
        {"https://api.harvest.test:44\xB3/m", false, "", 0},        // a Latin-1 superscript three
        {"https://api.harvest.test:4\xD9\xA4" "3/m", false, "", 0}, // an Arabic-Indic four
        {"https://api.harvest.test:\xFF/m", false, "", 0},
        {"http://[::1]:8080/m", true, "::1", 8080},
        {"http://[::1]/m", true, "::1", 80},
        {"http://[::1]evil.example/m", false, "", 0},
        {"http://[::1]@evil.example:81/m", true, "evil.example", 81},
        {"http://[::1/m", false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto u = net::URLParts::parse(c.url);
        EXPECT_EQ(u.valid, c.valid);
        // A refused URL's host and port are never compared, so those rows carry only placeholders.
        if (!c.valid) continue;
        EXPECT_EQ(u.host, c.host);
        EXPECT_EQ(u.port, c.port);
    }
}

} // namespace
