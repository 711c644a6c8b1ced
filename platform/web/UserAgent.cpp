#include "platform/web/UserAgent.h"

#include <mutex>

#include "platform/foundation/Registry.h"

namespace web {

namespace {

// Kept in the registry so every test starts with the default.
struct UserAgentValue {
    std::mutex mutex;
    std::string value;
};

} // namespace

std::string defaultUserAgent() {
    return "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
           "Mobile/13F69";
}

std::string userAgent() {
    auto ua = fnd::shared<UserAgentValue>();
    std::lock_guard lock(ua->mutex);
    return ua->value.empty() ? defaultUserAgent() : ua->value;
}

void setUserAgent(const std::string& value) {
    auto ua = fnd::shared<UserAgentValue>();
    std::lock_guard lock(ua->mutex);
    ua->value = value;
}

} // namespace web
