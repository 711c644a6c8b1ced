#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMHandler.h"

// The push-server requests (device registration, login, logout). Each sends
// nothing, and never calls back, when its device token is missing.
class QVMServiceHandler : public QVMHandler {
public:
    static constexpr long long kLoggedInUserType = 10;
    static constexpr long long kAnonymousUserType = 13;
    static constexpr const char* kOpenAppPath = "/xinge/openApp.jspa";
    static constexpr const char* kLoginPath = "/xinge/login.jspa";
    static constexpr const char* kLogoutPath = "/xinge/logout.jspa";

    // userType 13, no userId.
    static void uploadDeviceTokenToPushWithDeviceToken(const std::optional<std::string>& token, QVMResponseBlock block);
    // The stored device token; userType 10 with the user id, else 13 and "".
    static void loginWithPushWithBlock(QVMResponseBlock block);
    // The stored device token; userType 13 and the user id when there is one.
    // The request is built at once, while the caller still has its user.
    static void exitLoginWithPushWithBlock(QVMResponseBlock block);

    // The form of a push-server request.
    static nlohmann::json pushParameters(const std::string& deviceToken, long long userType,
                                         const std::optional<std::string>& userId);

    // Gives QVMUser's logout its two leading steps: this push logout (with a
    // callback that does nothing) and clearing the account info.
    static void installLogoutSteps();
};
