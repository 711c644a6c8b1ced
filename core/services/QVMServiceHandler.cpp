/*
 * Sends the push-server requests. One helper builds the request body and another POSTs it to the
 * push base plus a path through the shared network client. Registration takes its token from the
 * caller, while login and logout read the token and user id from the shared user. All three return
 * without sending or calling back when the token is absent. installLogoutSteps hooks the logout
 * request and account clearing into the shared user's logout.
 */
#include "core/services/QVMServiceHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"

namespace {

// Every push request goes through here, so each one targets QVMConfig::pushBase() followed by the
// given path.
void post(const char* path, const nlohmann::json& params, QVMResponseBlock block) {
    QVMNetworkClient::sharedClient()->POST(QVMConfig::pushBase() + path, params, std::move(block));
}

} // namespace

nlohmann::json QVMServiceHandler::pushParameters(const std::string& deviceToken, long long userType,
                                                 const std::optional<std::string>& userId) {
    nlohmann::json params = nlohmann::json::object();
    ext::setMutableValue(params, deviceToken, "deviceToken");
    ext::setMutableValue(params, 4, "deviceType");
    ext::setMutableValue(params, "zoq", "appName");
    ext::setMutableValue(params, userType, "userType");
    ext::setMutableValue(params, 2, "productId");
    ext::setMutableValue(params, userId, "userId");
    return params;
}

void QVMServiceHandler::uploadDeviceTokenToPushWithDeviceToken(const std::optional<std::string>& token,
                                                               QVMResponseBlock block) {
    if (!token) return;
    // Registration always goes out as anonymous with no user id, even when a user is logged in.
    post(kOpenAppPath, pushParameters(*token, kAnonymousUserType, std::nullopt), std::move(block));
}

void QVMServiceHandler::loginWithPushWithBlock(QVMResponseBlock block) {
    auto user = QVMUser::sharedUser();
    const auto token = user->deviceToken();
    if (!token) return;
    const auto userId = user->userId();
    // A user id of "42" sends userType 10 and userId "42". With no id, it sends userType 13 and
    // userId "".
    post(kLoginPath, pushParameters(*token, userId ? kLoggedInUserType : kAnonymousUserType, userId.value_or("")),
         std::move(block));
}

void QVMServiceHandler::exitLoginWithPushWithBlock(QVMResponseBlock block) {
    auto user = QVMUser::sharedUser();
    const auto token = user->deviceToken();
    if (!token) return;
    // Logout always sends the anonymous type, but it still carries the user's id when one is
    // stored, so the server can tell whose session ends.
    post(kLogoutPath, pushParameters(*token, kAnonymousUserType, user->userId()), std::move(block));
}

void QVMServiceHandler::installLogoutSteps() {
    auto user = QVMUser::sharedUser();
    user->setPushLogoutStep(
        [] { exitLoginWithPushWithBlock([](const nlohmann::json&, const std::optional<fnd::Error>&) {}); });
    user->setClearAccountInfoStep([] { QVMAccountInfo::sharedAccount()->clearInfo(); });
}
