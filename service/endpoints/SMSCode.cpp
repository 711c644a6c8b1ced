// "/ucenter/user/sendValidCode" and "/ucenter/user/verifyValidCode": codes by
// text message (or voice call) per phone and SMS template, in the
// "resultCode" envelope.
#include <string>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

// Checks run in order: phone format, then the four supported code types, then registration.
// Register needs an unknown phone. Forgotten and trade password codes need a known phone. The
// phone type accepts either. A code is recorded only when every check passes.
ServiceReply send(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    const std::string phone = r.param("mobileno");
    if (!isMobileNumber(phone)) return failReply(r.path, kBadPhone, "请输入正确的手机号");
    const long type = codeType(r.param("codetype"));
    if (type != kCodeRegister && type != kCodeForgetPassword && type != kCodePhone && type != kCodeTradePassword)
        return failReply(r.path, kBadCodeType, "不支持的短信类型");
    const bool registered = state.findUser(phone) != nullptr;
    if (type == kCodeRegister && registered) return failReply(r.path, kPhoneRegistered, "该手机号已注册");
    if ((type == kCodeForgetPassword || type == kCodeTradePassword) && !registered)
        return failReply(r.path, kPhoneUnknown, "该手机号未注册");
    state.recordSMSCode(phone, type);
    return okReply(r.path);
}

ServiceReply verify(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    const std::string phone = r.param("mobileno");
    const long type = codeType(r.param("codetype"));
    // A wrong code is refused before any session lookup.
    if (!state.checkSMSCode(phone, type, r.param("validCode"))) return failReply(r.path, kWrongCode, "验证码错误");
    // Verifying spends nothing; the session's own phone verified may then be changed.
    if (type == kCodePhone) {
        // Marks the session only when its authenticated user's own non-empty phone equals the
        // verified number; any other phone verifies without changing a session.
        const Auth auth = state.authenticate(r, false);
        const User* user = auth.code == 0 ? state.userById(auth.userId) : nullptr;
        if (user && !user->phone.empty() && user->phone == phone)
            if (Session* s = state.sessionByAccessToken(accessTokenOf(r))) s->phoneVerified = true;
    }
    return okReply(r.path);
}

} // namespace

void registerSMSCodeEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("POST", "/ucenter/user/sendValidCode", [&state](const ServiceRequest& r) { return send(state, r); });
    service.route("POST", "/ucenter/user/verifyValidCode",
                  [&state](const ServiceRequest& r) { return verify(state, r); });
}

} // namespace svc

namespace svc {

// Exactly eleven characters, the first '1', every one an ASCII digit; a leading "+" or spaces
// fail.
bool isMobileNumber(const std::string& text) {
    if (text.size() != 11 || text[0] != '1') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Matches the decimal text exactly against the four types; "07" or an unknown number gives 0,
// which no check above accepts.
long codeType(const std::string& text) {
    for (long type : {kCodeRegister, kCodeForgetPassword, kCodePhone, kCodeTradePassword})
        if (text == std::to_string(type)) return type;
    return 0;
}

// The accessToken header wins; the parameter is used only when the header is empty.
std::string accessTokenOf(const ServiceRequest& request) {
    std::string token = request.header("accessToken");
    return token.empty() ? request.param("accessToken") : token;
}

} // namespace svc
