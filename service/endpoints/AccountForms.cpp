// The protected account forms under "/mapi/user/" (registration, forgotten
// login password, binding and changing the phone, resetting the trade
// password) and "/app/passport". Each form first spends its form token, then
// checks its fields, then spends the SMS code sent to its phone with its
// template; a wrong code spends nothing.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/LoginReply.h"

namespace svc {

namespace {

using Refusal = std::optional<ServiceReply>;

// A password as the client sends it: an MD5 in hex, kept in lower case.
std::optional<std::string> md5Param(const ServiceRequest& r, const char* name) {
    std::string value = r.param(name);
    if (value.size() != 32 || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

Refusal spendFormToken(ServiceState& state, const ServiceRequest& r) {
    if (state.consumeFormToken(r.param("wqz.token.name"), r.param("wqz.token"))) return std::nullopt;
    return failReply(r.path, kFormTokenSpent, "页面已过期，请重新提交");
}

// Spends the code when it is right.
Refusal spendCode(ServiceState& state, const ServiceRequest& r, const std::string& phone, long type, const char* param) {
    if (!state.checkSMSCode(phone, type, r.param(param))) return failReply(r.path, kWrongCode, "验证码错误");
    state.spendSMSCode(phone, type);
    return std::nullopt;
}

// A new phone for a user: a mobile number nobody has.
Refusal freeNumber(ServiceState& state, const ServiceRequest& r, const std::string& phone) {
    if (!isMobileNumber(phone)) return failReply(r.path, kBadPhone, "请输入正确的手机号");
    if (state.findUser(phone)) return failReply(r.path, kPhoneTaken, "该手机号已被使用");
    return std::nullopt;
}

// The logged-in user of a protected form (checked before its token is spent,
// so a refreshed and repeated request still has it).
User* sessionUser(ServiceState& state, const ServiceRequest& r, ServiceReply& refusal) {
    const Auth auth = state.authenticate(r);
    User* user = auth.code == 0 ? state.userById(auth.userId) : nullptr;
    if (!user) refusal = failReply(r.path, auth.code != 0 ? auth.code : -401, auth.code != 0 ? auth.message : "请先登录");
    return user;
}

ServiceReply registerUser(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    if (auto no = spendFormToken(state, r)) return *no;
    const std::string phone = r.param("mobileno");
    if (!isMobileNumber(phone)) return failReply(r.path, kBadPhone, "请输入正确的手机号");
    if (state.findUser(phone)) return failReply(r.path, kPhoneRegistered, "该手机号已注册");
    auto password = md5Param(r, "password");
    if (!password) return failReply(r.path, kBadPassword, "请输入正确的密码");
    if (auto no = spendCode(state, r, phone, kCodeRegister, "mcode")) return *no;
    User user;
    user.userName = phone;
    user.phone = phone;
    user.passwordMD5 = *password;
    User& added = state.addUser(std::move(user));
    return okReply(r.path, loginReplyData(added, state.createSession(added.userId)));
}

ServiceReply forgetLoginPwd(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    if (auto no = spendFormToken(state, r)) return *no;
    const std::string phone = r.param("mobileno");
    User* user = isMobileNumber(phone) ? state.findUser(phone) : nullptr;
    if (!user) return failReply(r.path, kPhoneUnknown, "该手机号未注册");
    auto password = md5Param(r, "password");
    if (!password) return failReply(r.path, kBadPassword, "请输入正确的密码");
    if (auto no = spendCode(state, r, phone, kCodeForgetPassword, "validCode")) return *no;
    user->passwordMD5 = *password;
    state.clearLoginFailures(user->phone);
    state.clearLoginFailures(user->userName);
    return okReply(r.path);
}

ServiceReply mobileBind(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    ServiceReply refusal;
    User* user = sessionUser(state, r, refusal);
    if (!user) return refusal;
    if (auto no = spendFormToken(state, r)) return *no;
    if (!user->phone.empty()) return failReply(r.path, kPhoneAlreadyBound, "账户已绑定手机号");
    const std::string phone = r.param("mobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validCode")) return *no;
    user->phone = phone;
    return okReply(r.path);
}

ServiceReply modifyMobile(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    ServiceReply refusal;
    User* user = sessionUser(state, r, refusal);
    if (!user) return refusal;
    if (auto no = spendFormToken(state, r)) return *no;
    Session* session = state.sessionByAccessToken(accessTokenOf(r));
    if (!session || !session->phoneVerified) return failReply(r.path, kPhoneNotVerified, "请先验证原手机号");
    const std::string phone = r.param("newmobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validcode")) return *no;
    user->phone = phone;
    session->phoneVerified = false;
    return okReply(r.path);
}

ServiceReply resetMobile(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    ServiceReply refusal;
    User* user = sessionUser(state, r, refusal);
    if (!user) return refusal;
    if (auto no = spendFormToken(state, r)) return *no;
    auto trade = md5Param(r, "password");
    if (user->tradePasswordMD5.empty() || !trade || *trade != user->tradePasswordMD5)
        return failReply(r.path, kWrongTradePassword, "交易密码错误");
    const std::string phone = r.param("newmobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validcode")) return *no;
    user->phone = phone;
    return okReply(r.path);
}

ServiceReply resetTradePwd(ServiceState& state, const ServiceRequest& r) {
    auto lock = state.lock();
    ServiceReply refusal;
    User* user = sessionUser(state, r, refusal);
    if (!user) return refusal;
    if (auto no = spendFormToken(state, r)) return *no;
    if (user->phone.empty()) return failReply(r.path, kNoBoundPhone, "请先绑定手机号");
    auto password = md5Param(r, "newpassword");
    if (!password) return failReply(r.path, kBadPassword, "请输入正确的密码");
    if (auto no = spendCode(state, r, user->phone, kCodeTradePassword, "validCode")) return *no;
    user->tradePasswordMD5 = *password;
    return okReply(r.path);
}

} // namespace

void registerAccountFormEndpoints(Service& service) {
    ServiceState& state = service.state();
    const std::pair<const char*, ServiceReply (*)(ServiceState&, const ServiceRequest&)> forms[] = {
        {"/mapi/user/register", registerUser},   {"/mapi/user/forgetLoginPwd", forgetLoginPwd},
        {"/mapi/user/mobileBind", mobileBind},   {"/mapi/user/modifyMobile", modifyMobile},
        {"/mapi/user/resetMobile", resetMobile}, {"/mapi/user/resetTradePwd", resetTradePwd},
    };
    for (const auto& [path, handler] : forms)
        service.route("POST", path, [&state, handler = handler](const ServiceRequest& r) { return handler(state, r); });
    service.route("POST", "/app/passport", [](const ServiceRequest& r) { return okReply(r.path); });
}

} // namespace svc
