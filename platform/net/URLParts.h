#pragma once

#include <optional>
#include <string>

namespace net {

// The pieces of an absolute http(s) URL the net layer needs. Parsing is lenient
// and never throws; `valid` is false when there is no scheme or host.
struct URLParts {
    std::string scheme;  // lower case
    std::optional<std::string> userInfo;  // before an '@' in the authority, as written
    std::string host;    // lower case, no brackets
    int port = 0;        // explicit or the scheme's default
    std::string path;    // "/" when empty
    std::string query;   // without '?'
    bool valid = false;

    static URLParts parse(const std::string& url);
    bool isSecure() const { return scheme == "https"; }
};

// Percent-encodes everything but unreserved characters (form and query values).
std::string percentEncode(const std::string& text);
std::string percentDecode(const std::string& text);

} // namespace net
