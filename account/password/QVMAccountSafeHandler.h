#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

// Builds the rows of the password screens and sends their requests: changing
// the login or the trade password, and setting the first trade password.
class QVMAccountSafeHandler : public QVMHandler {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kResetLoginPwdPath = "/mapi/user/resetLoginPwd";
    static constexpr const char* kModifyTradePwdPath = "/mapi/user/modifyTradePwd";
    static constexpr const char* kSetTradePasswordPath = "/mapi/user/setTradePassword";
    // A form token that could not be had: this domain, the token step's code.
    static constexpr const char* kTokenErrorDomain = "refreshToken error";

    QVMAccountSafeHandler();

    // One section; every builder replaces it.
    KKSectionsPtr dataArray;

    // Old password, new password, button; the flag picks the trade password.
    void getModifyPasswordInfo(bool tradePassword);
    // "修改交易密码" and "找回交易密码".
    void getTradePasswordInfo();
    // Explanation, password, button.
    void getSettingTradePasswordInfo();

    // Passwords are typed texts, sent as their MD5 ("password", "newpassword").
    void modifyLoginPassword(const Text& password, const Text& newPassword, QVMResponseBlock block);
    void modifyTradePassword(const Text& password, const Text& newPassword, QVMResponseBlock block);
    void firstSettingTradePassword(const Text& password, QVMResponseBlock block);

    // Fetches a form token, adds it to the form and posts it to the API base;
    // (reply, error) go to the block unchanged. Without a token the block gets
    // no reply and an error in kTokenErrorDomain with the token step's code,
    // and nothing is sent.
    static void postWithFormToken(const char* path, nlohmann::json params, QVMResponseBlock block);
};
