// "/app/appLogin": login by user name or phone, and the two refresh forms the
// client uses when the access token (-402) or the purse values (-403) expire.
#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/LoginReply.h"

namespace svc {

namespace {

// The login's own codes (the account forms' are in AccountCodes.h).
constexpr int kLoginMissingCredentials = 1000;
constexpr int kLoginWrongPassword = 1001;
constexpr int kLoginWrongCaptcha = 1002;
// The two refresh refusals: no session for the passportId and loginToken, or an access token that
// does not match or has run out.
constexpr int kLoginNoSession = -401;
constexpr int kLoginAccessTokenExpired = -402;
// Failed logins in a row after which the captcha is asked.
constexpr int kCaptchaAfterFailures = 2;

// Lengths are compared first, then each byte after tolower; used for the captcha and for the
// password's MD5, so a digest sent in upper or lower case hex matches.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

nlohmann::json purseJSON(const Session& s) {
    return {{"PURSE", s.purse}, {"purseid", s.purseId}, {"pursesign", s.purseSign}, {"pursetimestamp", s.purseTimestamp}};
}

// Runs under the lock login took. Without an accessToken parameter it issues a new access token;
// with one, it must equal the session's and not be expired (accessExpires equal to now already
// counts as expired), and then only the purse values are renewed.
ServiceReply refresh(ServiceState& state, const ServiceRequest& r) {
    Session* s = state.sessionByLoginToken(r.param("passportId"), r.param("loginToken"));
    if (!s) return failReply(r.path, kLoginNoSession, "登录已失效，请重新登录");
    if (!r.hasParam("accessToken")) {
        state.renewAccessToken(*s);
        return okReply(r.path, {{"accessToken", s->accessToken}});
    }
    if (r.param("accessToken") != s->accessToken || s->accessExpires <= state.now())
        return failReply(r.path, kLoginAccessTokenExpired, "登录已过期");
    state.renewPurse(*s);
    return okReply(r.path, purseJSON(*s));
}

ServiceReply login(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    const std::string loginID = r.param("loginID");
    // A non-empty loginID always means a password login, even when passportId is also sent.
    if (loginID.empty() && r.hasParam("passportId")) return refresh(state, r);
    if (loginID.empty() || r.param("password").empty())
        return failReply(r.path, kLoginMissingCredentials, "请输入用户名和密码");

    // The captcha is checked before the password, and a wrong captcha records no failure. With
    // kCaptchaAfterFailures of 2, the first wrong password returns count 1 and showVerifyCode 0,
    // the second returns 2 and showVerifyCode 1, and from the third try on the captcha must match.
    if (state.loginFailures(loginID) >= kCaptchaAfterFailures) {
        const std::string code = r.param("verifyCode");
        if (code.empty() || !equalsIgnoreCase(code, state.captchaText()))
            return failReply(r.path, kLoginWrongCaptcha, code.empty() ? "请输入验证码" : "验证码错误",
                             {{"showVerifyCode", 1}});
    }
    User* user = state.findUser(loginID);
    // An unknown user and a wrong password get the same code, and both count as failures for that
    // loginID.
    if (!user || !equalsIgnoreCase(user->passwordMD5, r.param("password"))) {
        int failures = state.recordLoginFailure(loginID);
        return failReply(r.path, kLoginWrongPassword, "用户名或密码错误",
                         {{"showVerifyCode", failures >= kCaptchaAfterFailures ? 1 : 0}});
    }
    state.clearLoginFailures(loginID);
    return okReply(r.path, loginReplyData(*user, state.createSession(user->userId)));
}

} // namespace

// isNeedComplete is 1 until the user is certified; the purse keys are merged into the same object.
nlohmann::json loginReplyData(const User& user, const Session& session) {
    nlohmann::json data = {{"passportId", user.userId},
                           {"userName", user.userName},
                           {"loginToken", session.loginToken},
                           {"accessToken", session.accessToken},
                           {"mobile", user.phone},
                           {"isNeedComplete", user.isCertified() ? 0 : 1}};
    data.update(purseJSON(session));
    return data;
}

void registerLoginEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("POST", "/app/appLogin", [&state](const ServiceRequest& r) { return login(state, r); });
}

} // namespace svc
