// Test hooks on a loopback-only path (Service::Options::testHooks says where
// they are served); the in-process API is ServiceState.
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "service/LogMask.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

int intParam(const ServiceRequest& r, const std::string& name, int fallback) {
    std::string v = r.param(name);
    if (v.empty()) return fallback;
    try {
        return std::stoi(v);
    } catch (...) {
        return fallback;
    }
}

ServiceReply done() { return ServiceReply::json({{"ok", true}}); }

ServiceReply missing(const std::string& name) { return ServiceReply::json({{"error", "missing " + name}}, 400); }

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

    service.route("*", "/__admin/reset", [&state](const ServiceRequest&) {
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
        if (r.param("path").empty() || !r.hasParam("code")) return missing("path or code");
        state.forceEnvelopeCode(r.param("path"), intParam(r, "code", 0), intParam(r, "count", 1), r.param("msg"));
        return done();
    });
    service.route("POST", "/__admin/status", [&state](const ServiceRequest& r) {
        if (r.param("path").empty() || !r.hasParam("status")) return missing("path or status");
        state.forceHTTPStatus(r.param("path"), intParam(r, "status", 500), intParam(r, "count", 1));
        return done();
    });
    service.route("POST", "/__admin/delay", [&state](const ServiceRequest& r) {
        if (r.param("path").empty() || !r.hasParam("seconds")) return missing("path or seconds");
        double seconds = 0;
        try {
            seconds = std::stod(r.param("seconds"));
        } catch (...) {
            return missing("seconds");
        }
        state.delayPath(r.param("path"), seconds, intParam(r, "count", -1));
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
        int size = intParam(r, "size", 1024);
        std::string body;
        body.reserve(static_cast<size_t>(std::max(size, 0)));
        for (int i = 0; i < size; ++i) body += static_cast<char>('a' + i % 26);
        ServiceReply reply = ServiceReply::text(body, "application/octet-stream");
        if (!r.param("name").empty())
            reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + r.param("name") + "\"");
        return reply;
    });
}

} // namespace svc
