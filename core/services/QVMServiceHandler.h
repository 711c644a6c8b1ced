#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"

// The push-server requests (device registration, login, logout).
class QVMServiceHandler {
public:
    using ResponseBlock = std::function<void(const nlohmann::json& reply, const std::optional<fnd::Error>& error)>;

    static constexpr long long kLoggedInUserType = 10;
    static constexpr long long kAnonymousUserType = 13;

    // "/xinge/openApp.jspa" with userType 13 and no userId; nothing without a token.
    static void uploadDeviceTokenToPushWithDeviceToken(const std::optional<std::string>& token, ResponseBlock block);
    // "/xinge/login.jspa": userType 10 with the user id, else 13 and "";
    // nothing without a stored device token.
    static void loginWithPushWithBlock(ResponseBlock block);
    // "/xinge/logout.jspa": userType 13 and the user id when there is one;
    // nothing without a stored device token. Built at once.
    static void exitLoginWithPushWithBlock(ResponseBlock block);

    // Gives QVMUser's logout its two leading steps: this push logout (with a
    // callback that does nothing) and clearing the account info.
    static void installLogoutSteps();
};
