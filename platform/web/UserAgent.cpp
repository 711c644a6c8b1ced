/*
 * Resolves the user agent from the "UserAgent" user default and falls back to the fixed default
 * string.
 */
#include "platform/web/UserAgent.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/UserDefaults.h"

namespace web {

namespace {
constexpr const char* kUserAgentKey = "UserAgent";
}

std::string defaultUserAgent() {
    return "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
           "Mobile/13F69";
}

std::string userAgent() {
    const std::string value = fnd::UserDefaults::standardUserDefaults()->stringForKey(kUserAgentKey);
    // An empty value counts as unset, so setting "" gives the default back.
    return value.empty() ? defaultUserAgent() : value;
}

void setUserAgent(const std::string& value) {
    // Each call replaces the registered value for the key.
    fnd::UserDefaults::standardUserDefaults()->registerDefaults({{kUserAgentKey, value}});
}

} // namespace web
