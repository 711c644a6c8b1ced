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

// Spends the pair of token name and value. A pair already spent, or an unknown pair, gets
// kFormTokenSpent.
Refusal spendFormToken(ServiceState& state, const ServiceRequest& r) {
    if (state.consumeFormToken(r.param("wqz.token.name"), r.param("wqz.token"))) return std::nullopt;
    return failReply(r.path, kFormTokenSpent, "页面已过期，请重新提交");
}

// Spends the code when it is right.
Refusal spendCode(ServiceState& state, const ServiceRequest& r, const std::string& phone, long type, const char* param) {
    // Checks before spending, so a wrong code leaves the right one usable.
    if (!state.checkSMSCode(phone, type, r.param(param))) return failReply(r.path, kWrongCode, "验证码错误");
    state.spendSMSCode(phone, type);
    return std::nullopt;
}

// A new phone for a user: a mobile number nobody has.
Refusal freeNumber(ServiceState& state, const ServiceRequest& r, const std::string& phone) {
    // The format check comes first, so a malformed number gets kBadPhone, not kPhoneTaken.
    if (!isMobileNumber(phone)) return failReply(r.path, kBadPhone, "请输入正确的手机号");
    if (state.findUser(phone)) return failReply(r.path, kPhoneTaken, "该手机号已被使用");
    return std::nullopt;
}

// Checks run as phone format, not yet registered, password, then SMS code. A refusal before the
// code leaves the code unspent. The new user's name and phone are both the number, and the reply
// logs the user in with a new session.
ServiceReply registerUser(ServiceState& state, const ServiceRequest& r, User*) {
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

// A number that is not a mobile number is treated as unknown. After the reset, login failures
// counted under either the phone or the user name are cleared.
ServiceReply forgetLoginPwd(ServiceState& state, const ServiceRequest& r, User*) {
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

// Only for a user who has no phone yet. The code must have been sent to the new number.
ServiceReply mobileBind(ServiceState& state, const ServiceRequest& r, User* user) {
    if (!user->phone.empty()) return failReply(r.path, kPhoneAlreadyBound, "账户已绑定手机号");
    const std::string phone = r.param("mobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validCode")) return *no;
    user->phone = phone;
    return okReply(r.path);
}

// Needs the session's phoneVerified flag, looked up again by access token. Clearing the flag after
// the change means the next change needs a fresh check of the old phone.
ServiceReply modifyMobile(ServiceState& state, const ServiceRequest& r, User* user) {
    Session* session = state.sessionByAccessToken(accessTokenOf(r));
    if (!session || !session->phoneVerified) return failReply(r.path, kPhoneNotVerified, "请先验证原手机号");
    const std::string phone = r.param("newmobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validcode")) return *no;
    user->phone = phone;
    session->phoneVerified = false;
    return okReply(r.path);
}

// The trade password stands in for verifying the old phone, and its wrong tries count toward the
// lock.
ServiceReply resetMobile(ServiceState& state, const ServiceRequest& r, User* user) {
    if (auto no = tradePasswordRefusal(state, r, *user, kWrongTradePassword, "交易密码错误")) return *no;
    const std::string phone = r.param("newmobileno");
    if (auto no = freeNumber(state, r, phone)) return *no;
    if (auto no = spendCode(state, r, phone, kCodePhone, "validcode")) return *no;
    user->phone = phone;
    return okReply(r.path);
}

// The code is checked against the bound phone, so a user without one is refused first.
ServiceReply resetTradePwd(ServiceState& state, const ServiceRequest& r, User* user) {
    if (user->phone.empty()) return failReply(r.path, kNoBoundPhone, "请先绑定手机号");
    auto password = md5Param(r, "newpassword");
    if (!password) return failReply(r.path, kBadPassword, "请输入正确的密码");
    if (auto no = spendCode(state, r, user->phone, kCodeTradePassword, "validCode")) return *no;
    user->tradePasswordMD5 = *password;
    // The SMS path lifts the lock of wrong trade passwords.
    state.ledger().clearTradeFailures(user->userId);
    return okReply(r.path);
}

} // namespace

// Accepts exactly 32 hex digits and returns them in lower case. For example, "ABC…" of 32 digits
// becomes "abc…", while 31 digits or a 'g' give none.
std::optional<std::string> md5Param(const ServiceRequest& r, const char* name) {
    std::string value = r.param(name);
    if (value.size() != 32 || !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

// Maps the ledger's verdict. Right goes on, Wrong gets the caller's code and message, and Locked
// gets kTradePasswordLocked even when the password was right.
Refusal tradePasswordRefusal(ServiceState& state, const ServiceRequest& r, const User& user, int code,
                             const std::string& message) {
    switch (state.ledger().checkTradePassword(user.userId, user.tradePasswordMD5, md5Param(r, "password"), state.now())) {
    case TradePasswordCheck::Right: return std::nullopt;
    case TradePasswordCheck::Wrong: return failReply(r.path, code, message);
    case TradePasswordCheck::Locked: break;
    }
    return failReply(r.path, kTradePasswordLocked, Ledger::tradePasswordLockMessage());
}

// A failed session check passes its own code and message on. A passed check whose user no longer
// exists gets -401.
User* sessionUser(ServiceState& state, const ServiceRequest& r, Refusal& refusal) {
    const Auth auth = state.authenticate(r);
    User* user = auth.code == 0 ? state.userById(auth.userId) : nullptr;
    if (!user) refusal = failReply(r.path, auth.code != 0 ? auth.code : -401, auth.code != 0 ? auth.message : "请先登录");
    return user;
}

// The lock is held through the body, so the token, the SMS code and the user change together.
// Session first, token second: a refusal for the session leaves the token unspent.
ServiceReply runForm(ServiceState& state, const ServiceRequest& r, bool needsSession, FormBody body) {
    auto lock = state.lock();
    User* user = nullptr;
    if (needsSession) {
        Refusal refusal;
        user = sessionUser(state, r, refusal);
        if (!user) return *refusal;
    }
    if (auto no = spendFormToken(state, r)) return *no;
    return body(state, r, user);
}

void registerAccountFormEndpoints(Service& service) {
    ServiceState& state = service.state();
    struct Form {
        const char* path;
        bool needsSession;
        FormBody body;
    };
    // Forms with false run without a session, and their body gets a null user.
    const Form forms[] = {
        {"/mapi/user/register", false, registerUser}, {"/mapi/user/forgetLoginPwd", false, forgetLoginPwd},
        {"/mapi/user/mobileBind", true, mobileBind},  {"/mapi/user/modifyMobile", true, modifyMobile},
        {"/mapi/user/resetMobile", true, resetMobile}, {"/mapi/user/resetTradePwd", true, resetTradePwd},
    };
    for (const auto& form : forms)
        service.route("POST", form.path,
                      [&state, form](const ServiceRequest& r) { return runForm(state, r, form.needsSession, form.body); });
    // Always answers ok, with no token or session check.
    service.route("POST", "/app/passport", [](const ServiceRequest& r) { return okReply(r.path); });
}

} // namespace svc
