// The push-registration server: a device token opens the app anonymously,
// is bound to a user at login and released at logout.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

// Failure code shared by every refusal on the push routes.
constexpr int kBadInput = 1;
constexpr const char* kLoggedInUser = "10";
constexpr const char* kAnonymousUser = "13";

// What the registry keeps for one device token: userId is filled only through the login route;
// lastPath is the route that wrote the record last.
struct Registration {
    std::string userId;
    std::string userType;
    std::string lastPath;
};

// Device records keyed by token, shared by all three handlers and the admin route; one mutex
// guards the map for writers and readers alike. A later request for the same token replaces its
// whole record.
class PushRegistry {
public:
    void record(const std::string& token, Registration r) {
        std::lock_guard lock(mutex_);
        devices_[token] = std::move(r);
    }
    nlohmann::json toJSON() const {
        std::lock_guard lock(mutex_);
        auto out = nlohmann::json::object();
        for (const auto& [token, r] : devices_)
            out[token] = {{"userId", r.userId}, {"userType", r.userType}, {"lastPath", r.lastPath}};
        return out;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, Registration> devices_;
};

// Accepts 1 to 200 characters, hex digits only, in either case.
bool isHexToken(const std::string& t) {
    return !t.empty() && t.size() <= 200 && t.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

// The fields every push-server request carries; empty when they are right.
std::string checkCommon(const ServiceRequest& r) {
    if (!isHexToken(r.param("deviceToken"))) return "deviceToken错误";
    // Checks run in order and the first failure is returned, so a bad token is reported before
    // wrong fixed fields, and those before a wrong userType.
    if (r.param("deviceType") != "4" || r.param("appName") != "zoq" || r.param("productId") != "2")
        return "参数错误";
    const std::string type = r.param("userType");
    if (type != kLoggedInUser && type != kAnonymousUser) return "userType错误";
    return {};
}

} // namespace

void registerPushEndpoints(Service& service) {
    ServiceState& state = service.state();
    auto registry = std::make_shared<PushRegistry>();

    // Builds one handler per route. Only the login handler has bindsUser set, so a logged-in
    // userType is refused on openApp and logout. On login it is refused unless the user id is
    // known.
    auto handler = [&state, registry](bool bindsUser) {
        return [&state, registry, bindsUser](const ServiceRequest& r) {
            if (auto problem = checkCommon(r); !problem.empty()) return failReply(r.path, kBadInput, problem);
            const std::string userId = r.param("userId");
            const std::string type = r.param("userType");
            if (type == kLoggedInUser && (!bindsUser || !state.userById(userId)))
                return failReply(r.path, kBadInput, "userType错误");
            // Routes other than login store an empty userId, so a logout on the same token drops
            // the earlier binding.
            registry->record(r.param("deviceToken"), {bindsUser ? userId : std::string(), type, r.path});
            return okReply(r.path);
        };
    };
    service.route("POST", "/xinge/openApp.jspa", handler(false));
    service.route("POST", "/xinge/login.jspa", handler(true));
    service.route("POST", "/xinge/logout.jspa", handler(false));

    service.route("GET", "/__admin/push", [registry](const ServiceRequest&) {
        return ServiceReply::json({{"devices", registry->toJSON()}});
    });
}

} // namespace svc
