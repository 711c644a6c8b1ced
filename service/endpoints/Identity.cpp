// The identity endpoints under "/mapi/user/": whether a mobile number is
// registered, and the real-name check that certifies a logged-in user.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

// Judged per byte as unsigned char so that bytes above 127 reach isdigit as valid values; an empty
// string counts as all digits, though isIdNumber only calls this with 15 or 17 characters.
bool allDigits(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// 15 digits, or 17 digits and a check character (a digit or "X").
bool isIdNumber(const std::string& s) {
    // Only the lengths 15 and 18 pass; for 18, the last character must be a digit or an uppercase
    // "X", so a trailing lowercase "x" is refused.
    if (s.size() == 15) return allDigits(s);
    if (s.size() != 18) return false;
    return allDigits(s.substr(0, 17)) && (std::isdigit(static_cast<unsigned char>(s[17])) || s[17] == 'X');
}

// No session needed: anyone may ask before registering.
ServiceReply mobilenoExist(ServiceState& state, const ServiceRequest& r) {
    // Any non-empty value is looked up as it stands, with no format check; the lock is taken only
    // for the lookup.
    const std::string phone = r.param("mobileno");
    if (phone.empty()) return failReply(r.path, kBadPhone, "请填写手机号码");
    auto lock = state.lock();
    if (state.findUser(phone)) return failReply(r.path, kPhoneRegistered, "该手机号已注册");
    return okReply(r.path);
}

ServiceReply identityVerify(ServiceState& state, const ServiceRequest& r) {
    // The lock is taken before the session lookup so that the checks and the write of the user's
    // fields happen under one hold; each refusal returns before any field changes.
    auto lock = state.lock();
    Refusal refusal;
    User* user = sessionUser(state, r, refusal);
    if (!user) return *refusal;

    const std::string name = r.param("realname");
    const std::string idNumber = r.param("idnumber");
    if (name.empty()) return failReply(r.path, kNoRealName, "请填写真实姓名");
    if (!isIdNumber(idNumber)) return failReply(r.path, kBadIdNumber, "身份证号码格式不正确");
    if (user->isCertified()) return failReply(r.path, kAlreadyCertified, "您已完成实名认证");
    // Only other, already certified users block the number; an uncertified account with the same
    // idNumber does not.
    for (const User& other : std::as_const(state).users())
        if (other.userId != user->userId && other.isCertified() && other.idNumber == idNumber)
            return failReply(r.path, kIdNumberTaken, "该身份证号已被其他账户认证");
    user->realName = name;
    user->idNumber = idNumber;
    return okReply(r.path);
}

} // namespace

void registerIdentityEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("POST", "/mapi/user/mobilenoExist", [&state](const ServiceRequest& r) { return mobilenoExist(state, r); });
    service.route("POST", "/mapi/user/identityVerify", [&state](const ServiceRequest& r) { return identityVerify(state, r); });
}

} // namespace svc
