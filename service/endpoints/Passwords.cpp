// The password forms under "/mapi/user/": changing the login password,
// changing and first setting the trade password, and checking the trade
// password. Each needs a session and spends its form token; passwords come
// as their MD5.
#include <string>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/AccountCodes.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

Refusal newPassword(const ServiceRequest& r, const char* name, std::string& out) {
    auto password = md5Param(r, name);
    if (!password) return failReply(r.path, kBadPassword, "请输入正确的密码");
    out = *password;
    return std::nullopt;
}

bool matches(const ServiceRequest& r, const std::string& storedMD5) {
    auto password = md5Param(r, "password");
    return !storedMD5.empty() && password && *password == storedMD5;
}

ServiceReply resetLoginPwd(ServiceState&, const ServiceRequest& r, User* user) {
    if (!matches(r, user->passwordMD5)) return failReply(r.path, kWrongPassword, "原密码错误");
    std::string password;
    if (auto no = newPassword(r, "newpassword", password)) return *no;
    user->passwordMD5 = password;
    return okReply(r.path);
}

ServiceReply modifyTradePwd(ServiceState& state, const ServiceRequest& r, User* user) {
    if (user->tradePasswordMD5.empty()) return failReply(r.path, kNoTradePassword, "请先设置交易密码");
    if (auto no = tradePasswordRefusal(state, r, *user, kWrongPassword, "原交易密码错误")) return *no;
    std::string password;
    if (auto no = newPassword(r, "newpassword", password)) return *no;
    user->tradePasswordMD5 = password;
    return okReply(r.path);
}

// Only the first one: a set trade password changes only with the old one or an SMS code.
ServiceReply setTradePassword(ServiceState&, const ServiceRequest& r, User* user) {
    if (!user->isCertified()) return failReply(r.path, kNotCertified, "请先完成实名认证");
    if (!user->tradePasswordMD5.empty()) return failReply(r.path, kTradePasswordSet, "交易密码已设置");
    std::string password;
    if (auto no = newPassword(r, "password", password)) return *no;
    user->tradePasswordMD5 = password;
    return okReply(r.path);
}

ServiceReply checkPassword(ServiceState& state, const ServiceRequest& r, User* user) {
    if (auto no = tradePasswordRefusal(state, r, *user, kWrongTradePassword, "交易密码错误")) return *no;
    return okReply(r.path);
}

} // namespace

void registerPasswordEndpoints(Service& service) {
    ServiceState& state = service.state();
    struct Form {
        const char* path;
        FormBody body;
    };
    const Form forms[] = {
        {"/mapi/user/resetLoginPwd", resetLoginPwd},
        {"/mapi/user/modifyTradePwd", modifyTradePwd},
        {"/mapi/user/setTradePassword", setTradePassword},
        {"/mapi/user/checkPassword", checkPassword},
    };
    for (const auto& form : forms)
        service.route("POST", form.path, [&state, form](const ServiceRequest& r) { return runForm(state, r, true, form.body); });
}

} // namespace svc
