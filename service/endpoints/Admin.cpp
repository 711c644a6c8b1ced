// Test hooks on a loopback-only path (Service::Options::testHooks says where
// they are served); the in-process API is ServiceState.
#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include <nlohmann/json.hpp>

#include "service/LogMask.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

// How many requests a hook applies to: -1 until reset, else up to a million.
constexpr long long kMaxHookCount = 1'000'000;
// A delay of a day at most: a wait beyond that is a mistake, and a huge one overflows the clock's arithmetic.
constexpr double kMaxDelaySeconds = 24 * 3600;
// What the download hook offers at most: bigger tests have no need, and each byte is held in memory.
constexpr long long kMaxDownloadBytes = 16 * 1024 * 1024;

ServiceReply done() { return ServiceReply::json({{"ok", true}}); }

ServiceReply missing(const std::string& name) { return ServiceReply::json({{"error", "missing " + name}}, 400); }

ServiceReply outOfBounds(const std::string& name, long long min, long long max) {
    return ServiceReply::json(
        {{"error", name + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max)}}, 400);
}

// A number of a hook: the fallback when it is missing; none (and the refusal
// set) when it is malformed or out of its bounds.
std::optional<int> hookNumber(const ServiceRequest& r, const char* name, long long min, long long max, int fallback,
                              std::optional<ServiceReply>& refusal) {
    const auto number = wholeParam(r, name, min, max);
    if (!number.refused()) return static_cast<int>(number.valueOr(fallback));
    refusal = outOfBounds(name, min, max);
    return std::nullopt;
}

// The hooks' cookies travel over HTTPS only, so a plain page can neither read nor plant them.
std::string secureCookie(std::string cookie) {
    std::string lower = cookie;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    size_t at = lower.find(';');
    while (at != std::string::npos) {
        const size_t next = lower.find(';', at + 1);
        std::string attribute = lower.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        attribute.erase(0, attribute.find_first_not_of(" \t"));
        attribute.erase(attribute.find_last_not_of(" \t") + 1);
        if (attribute == "secure") return cookie;
        at = next;
    }
    return cookie + "; Secure";
}

} // namespace

void registerAdminEndpoints(Service& service) {
    ServiceState& state = service.state();

    service.route("POST", "/__admin/reset", [&state](const ServiceRequest&) {
        state.reset();
        return done();
    });
    service.route("GET", "/__admin/smsCode", [&state](const ServiceRequest& r) {
        return ServiceReply::json({{"code", state.smsCode()}, {"last", state.lastSMSCode(r.param("phone"))}});
    });
    service.route("POST", "/__admin/smsCode", [&state](const ServiceRequest& r) {
        if (!r.hasParam("code")) return missing("code");
        state.setSMSCode(r.param("code"));
        return done();
    });
    service.route("GET", "/__admin/captcha", [&state](const ServiceRequest&) {
        return ServiceReply::json({{"text", state.captchaText()}});
    });
    service.route("POST", "/__admin/captcha", [&state](const ServiceRequest& r) {
        if (!r.hasParam("text")) return missing("text");
        state.setCaptchaText(r.param("text"));
        return done();
    });
    service.route("POST", "/__admin/force", [&state](const ServiceRequest& r) {
        if (r.param("path").empty() || r.param("code").empty()) return missing("path or code");
        std::optional<ServiceReply> refusal;
        const auto code = hookNumber(r, "code", INT_MIN, INT_MAX, 0, refusal);
        const auto count = hookNumber(r, "count", -1, kMaxHookCount, 1, refusal);
        if (refusal) return *refusal;
        state.forceEnvelopeCode(r.param("path"), *code, *count, r.param("msg"));
        return done();
    });
    service.route("POST", "/__admin/status", [&state](const ServiceRequest& r) {
        if (r.param("path").empty() || r.param("status").empty()) return missing("path or status");
        std::optional<ServiceReply> refusal;
        const auto status = hookNumber(r, "status", 100, 599, 500, refusal);
        const auto count = hookNumber(r, "count", -1, kMaxHookCount, 1, refusal);
        if (refusal) return *refusal;
        state.forceHTTPStatus(r.param("path"), *status, *count);
        return done();
    });
    service.route("POST", "/__admin/delay", [&state](const ServiceRequest& r) {
        if (r.param("path").empty()) return missing("path or seconds");
        const auto seconds = decimalParam(r, "seconds", 0, kMaxDelaySeconds);
        if (!seconds) return ServiceReply::json({{"error", "seconds must be a number from 0 to 86400"}}, 400);
        std::optional<ServiceReply> refusal;
        const auto count = hookNumber(r, "count", -1, kMaxHookCount, -1, refusal);
        if (refusal) return *refusal;
        state.delayPath(r.param("path"), seconds.value, *count);
        return done();
    });
    service.route("POST", "/__admin/expire", [&state](const ServiceRequest& r) {
        std::string user = r.param("passportId");
        if (user.empty()) {
            if (User* u = state.findUser(r.param("loginID"))) user = u->userId;
        }
        if (user.empty()) return missing("passportId or loginID");
        std::string what = r.param("what");
        if (what == "purse") state.expirePurse(user);
        else if (what == "loginToken") state.expireLoginTokens(user);
        else state.expireAccessTokens(user);
        return done();
    });
    service.route("GET", "/__admin/log", [&state](const ServiceRequest& r) {
        auto list = nlohmann::json::array();
        for (const auto& entry : state.requestLog(r.param("path"))) list.push_back(maskedForLog(entry).toJSON());
        return ServiceReply::json({{"requests", list}});
    });
    service.route("POST", "/__admin/log/clear", [&state](const ServiceRequest&) {
        state.clearRequestLog();
        return done();
    });
    // Answers with a Set-Cookie built from the parameters (cookie tests).
    service.route("*", "/__admin/setCookie", [](const ServiceRequest& r) {
        ServiceReply reply = done();
        std::string cookie = r.param("name") + "=" + r.param("value");
        if (!r.param("attributes").empty()) cookie += "; " + r.param("attributes");
        reply.headers.emplace_back("Set-Cookie", secureCookie(cookie));
        return reply;
    });
    // A 302 to `to`, optionally setting a cookie on the way (redirect tests).
    service.route("*", "/__admin/redirect", [](const ServiceRequest& r) {
        ServiceReply reply = ServiceReply::text("", "text/plain", 302);
        reply.headers.emplace_back("Location", r.param("to"));
        if (!r.param("setCookie").empty()) reply.headers.emplace_back("Set-Cookie", secureCookie(r.param("setCookie")));
        return reply;
    });
    // A body of `size` bytes offered under the file name `name` (download tests).
    service.route("GET", "/__admin/download", [](const ServiceRequest& r) {
        std::optional<ServiceReply> refusal;
        const auto size = hookNumber(r, "size", 0, kMaxDownloadBytes, 1024, refusal);
        if (refusal) return *refusal;
        std::string body(static_cast<size_t>(*size), '\0');
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
        ServiceReply reply = ServiceReply::text(body, "application/octet-stream");
        if (!r.param("name").empty())
            reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + r.param("name") + "\"");
        return reply;
    });
}

} // namespace svc
