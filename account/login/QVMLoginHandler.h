#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "account/register/QVMVerifyPurpose.h"
#include "core/network/QVMHandler.h"

// The requests of the account entry: login, SMS and voice codes, registration,
// a forgotten login password, binding and changing the phone, resetting the
// trade password. Each hands (reply, error) to its callback unchanged, once;
// none reads the reply. A value that is none is left out of the form, an
// empty text is sent empty. The protected forms fetch a form token first:
// when that fails the callback gets no reply and an error of the operation's
// domain with code -1, and the form is not sent.
class QVMLoginHandler : public QVMHandler {
public:
    using Text = std::optional<std::string>;

    static constexpr const char* kAppLoginPath = "/app/appLogin";
    static constexpr const char* kSendValidCodePath = "/ucenter/user/sendValidCode";
    static constexpr const char* kVerifyValidCodePath = "/ucenter/user/verifyValidCode";
    static constexpr const char* kRegisterPath = "/mapi/user/register";
    static constexpr const char* kForgetLoginPwdPath = "/mapi/user/forgetLoginPwd";
    static constexpr const char* kModifyMobilePath = "/mapi/user/modifyMobile";
    static constexpr const char* kResetMobilePath = "/mapi/user/resetMobile";
    static constexpr const char* kMobileBindPath = "/mapi/user/mobileBind";
    static constexpr const char* kResetTradePwdPath = "/mapi/user/resetTradePwd";
    static constexpr const char* kPassportPath = "/app/passport";
    static constexpr const char* kBizSource = "ZOQ_APP_IOS";
    // Error domains of a failed form-token step.
    static constexpr const char* kRegisterErrorDomain = "登录失败";
    static constexpr const char* kPhoneErrorDomain = "修改手机号失败";
    static constexpr long kTokenErrorCode = -1;
    // "sendType" of the code request.
    static constexpr long kSendTypeSMS = 0;
    static constexpr long kSendTypeVoice = 1;

    // The SMS template of a purpose: 201, 206, 207 or 253; none outside 0 to 6.
    static std::optional<long> codeTypeForPurpose(QVMVerifyPurpose purpose);

    // "loginID" as typed, "password" as its MD5, "verifyCode".
    static void loginWithUserName(const Text& userName, const Text& password, const Text& verifyString,
                                  QVMResponseBlock block);
    // A text message (or a voice call) with a code to the phone.
    static void getVerifyCode(const Text& phone, QVMVerifyPurpose fromVC, QVMResponseBlock block);
    static void getVerifyVoiceCode(const Text& phone, QVMVerifyPurpose fromVC, QVMResponseBlock block);
    static void verifyCode(const Text& phone, const Text& code, QVMVerifyPurpose fromVC, QVMResponseBlock block);
    // Passwords are typed texts, sent as their MD5.
    static void registerUser(const Text& phone, const Text& password, const Text& verifyCode, QVMResponseBlock block);
    static void forgetPasswordWithPhone(const Text& phone, const Text& password, const Text& validCode,
                                        QVMResponseBlock block);
    static void modifyOldPhoneToNewPhone(const Text& newPhone, const Text& validCode, QVMResponseBlock block);
    // The trade password comes as its MD5 already and is sent as it is.
    static void modifyByTradePasswordToNewPhone(const Text& newPhone, const Text& validCode,
                                                const Text& tradePasswordMD5, QVMResponseBlock block);
    static void mobileBind(const Text& phone, const Text& validCode, QVMResponseBlock block);
    static void resetTradePwd(const Text& password, const Text& validCode, QVMResponseBlock block);
    // The current user's id and access token, when logged in.
    static void getCookieWithBlock(QVMResponseBlock block);
    // Puts a login or registration reply's "data" into the current user: the
    // ids, name, tokens and phone, then each purse value the reply carries.
    static void storeLoginData(const nlohmann::json& data);
    static void dealWithResponse(const nlohmann::json& reply, const std::optional<fnd::Error>& error,
                                 const QVMResponseBlock& block);

private:
    static void post(const char* path, const nlohmann::json& params, QVMResponseBlock block);
    // Fetches a form token, adds it to the form and posts it; else fails in `domain`.
    static void postWithToken(const char* path, nlohmann::json params, const char* domain, QVMResponseBlock block);
    static void sendCode(const Text& phone, QVMVerifyPurpose fromVC, long sendType, QVMResponseBlock block);
};
