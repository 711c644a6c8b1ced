/*
 * Builds the JSON forms of the account requests and posts them to API paths through the shared
 * client. Each public request fills a form with ext::setMutableValue, hashing typed passwords with
 * md5. It then passes the form to post, or to postWithToken when a form token is needed. post
 * hands each reply through dealWithResponse to the caller's block. The code requests pick their
 * template with codeTypeForPurpose. storeLoginData copies a login reply into the shared user, and
 * getCookieWithBlock sends the current session's identifiers.
 */
#include "account/login/QVMLoginHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

using nlohmann::json;

namespace {

// None passes through unhashed, so an absent password is never turned into the hash of an empty
// text.
QVMLoginHandler::Text md5(const QVMLoginHandler::Text& text) {
    if (!text) return std::nullopt;
    return ext::toMD5(*text);
}

} // namespace

// Several purposes share one template: binding, changing and verifying a phone all give 207. Any
// purpose not listed gives none.
std::optional<long> QVMLoginHandler::codeTypeForPurpose(QVMVerifyPurpose purpose) {
    switch (purpose) {
    case QVMVerifyPurposeRegister: return 201;
    case QVMVerifyPurposeFindLoginPassword: return 206;
    case QVMVerifyPurposeBindPhone:
    case QVMVerifyPurposeChangePhoneNew:
    case QVMVerifyPurposeChangePhoneByTradePassword:
    case QVMVerifyPurposeVerifyOldPhone: return 207;
    case QVMVerifyPurposeResetTradePassword: return 253;
    default: return std::nullopt;
    }
}

// The block is moved into the reply callback, which is the only place it is called.
void QVMLoginHandler::post(const char* path, const json& params, QVMResponseBlock block) {
    sharedClient()->POST(QVMConfig::apiURL(path), params,
                         [block = std::move(block)](const json& reply, const std::optional<fnd::Error>& error) {
                             dealWithResponse(reply, error, block);
                         });
}

void QVMLoginHandler::postWithToken(const char* path, json params, const char* domain, QVMResponseBlock block) {
    // The error code for a failed token step is fixed at kTokenErrorCode; only the domain varies
    // by operation.
    postWithFormToken(path, std::move(params), domain, kTokenErrorCode, std::move(block));
}

void QVMLoginHandler::dealWithResponse(const json& reply, const std::optional<fnd::Error>& error,
                                       const QVMResponseBlock& block) {
    // An empty block is skipped.
    if (block) block(reply, error);
}

void QVMLoginHandler::loginWithUserName(const Text& userName, const Text& password, const Text& verifyString,
                                        QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, userName, "loginID");
    ext::setMutableValue(params, md5(password), "password");
    ext::setMutableValue(params, verifyString, "verifyCode");
    post(kAppLoginPath, params, std::move(block));
}

// Shared by the SMS and voice requests, which differ only in sendType: 0 or 1.
void QVMLoginHandler::sendCode(const Text& phone, QVMVerifyPurpose fromVC, long sendType, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, phone, "mobileno");
    // A purpose without a template leaves the codetype key out entirely.
    if (auto type = codeTypeForPurpose(fromVC)) ext::setMutableValue(params, *type, "codetype");
    ext::setMutableValue(params, sendType, "sendType");
    post(kSendValidCodePath, params, std::move(block));
}

void QVMLoginHandler::getVerifyCode(const Text& phone, QVMVerifyPurpose fromVC, QVMResponseBlock block) {
    sendCode(phone, fromVC, kSendTypeSMS, std::move(block));
}

void QVMLoginHandler::getVerifyVoiceCode(const Text& phone, QVMVerifyPurpose fromVC, QVMResponseBlock block) {
    sendCode(phone, fromVC, kSendTypeVoice, std::move(block));
}

void QVMLoginHandler::verifyCode(const Text& phone, const Text& code, QVMVerifyPurpose fromVC,
                                 QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, phone, "mobileno");
    // As in sendCode, no template means no codetype key.
    if (auto type = codeTypeForPurpose(fromVC)) ext::setMutableValue(params, *type, "codetype");
    ext::setMutableValue(params, code, "validCode");
    post(kVerifyValidCodePath, params, std::move(block));
}

void QVMLoginHandler::registerUser(const Text& phone, const Text& password, const Text& verifyCode,
                                   QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, phone, "mobileno");
    ext::setMutableValue(params, verifyCode, "mcode");
    ext::setMutableValue(params, md5(password), "password");
    // Only registration adds the fixed bizSource tag.
    ext::setMutableValue(params, kBizSource, "bizSource");
    postWithToken(kRegisterPath, std::move(params), kRegisterErrorDomain, std::move(block));
}

void QVMLoginHandler::forgetPasswordWithPhone(const Text& phone, const Text& password, const Text& validCode,
                                              QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, phone, "mobileno");
    ext::setMutableValue(params, validCode, "validCode");
    ext::setMutableValue(params, md5(password), "password");
    postWithToken(kForgetLoginPwdPath, std::move(params), kPhoneErrorDomain, std::move(block));
}

void QVMLoginHandler::modifyOldPhoneToNewPhone(const Text& newPhone, const Text& validCode, QVMResponseBlock block) {
    json params = json::object();
    // These phone-change forms use the lowercase key validcode, where the other forms use
    // validCode.
    ext::setMutableValue(params, newPhone, "newmobileno");
    ext::setMutableValue(params, validCode, "validcode");
    postWithToken(kModifyMobilePath, std::move(params), kPhoneErrorDomain, std::move(block));
}

void QVMLoginHandler::modifyByTradePasswordToNewPhone(const Text& newPhone, const Text& validCode,
                                                      const Text& tradePasswordMD5, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, newPhone, "newmobileno");
    ext::setMutableValue(params, validCode, "validcode");
    ext::setMutableValue(params, tradePasswordMD5, "password");
    postWithToken(kResetMobilePath, std::move(params), kPhoneErrorDomain, std::move(block));
}

void QVMLoginHandler::mobileBind(const Text& phone, const Text& validCode, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, phone, "mobileno");
    ext::setMutableValue(params, validCode, "validCode");
    postWithToken(kMobileBindPath, std::move(params), kPhoneErrorDomain, std::move(block));
}

void QVMLoginHandler::resetTradePwd(const Text& password, const Text& validCode, QVMResponseBlock block) {
    json params = json::object();
    // The new trade password goes out hashed under the key newpassword.
    ext::setMutableValue(params, md5(password), "newpassword");
    ext::setMutableValue(params, validCode, "validCode");
    postWithToken(kResetTradePwdPath, std::move(params), kPhoneErrorDomain, std::move(block));
}

void QVMLoginHandler::storeLoginData(const json& data) {
    // A missing key gives none; a present value is converted by fnd::jsonToString.
    auto text = [&data](const char* key) -> Text {
        auto it = data.find(key);
        return it == data.end() ? std::nullopt : fnd::jsonToString(*it);
    };
    auto user = QVMUser::sharedUser();
    user->beginSession();
    user->setUserId(text("passportId"));
    user->setUserName(text("userName"));
    user->setLoginToken(text("loginToken"));
    user->setAccessToken(text("accessToken"));
    user->setPhone(text("mobile"));
    auto need = data.find("isNeedComplete");
    // isNeedComplete is read as an integer, and is none when absent.
    user->setIsNeedComplete(need == data.end() ? std::nullopt : fnd::jsonToInteger(*need));
    // Unlike the values above, which are set to none when missing, each purse value is set only
    // when the reply carries its key.
    if (data.contains("PURSE")) user->setPurse(text("PURSE"));
    if (data.contains("purseid")) user->setPurseId(text("purseid"));
    if (data.contains("pursesign")) user->setPursesign(text("pursesign"));
    if (data.contains("pursetimestamp")) user->setPursetimestamp(text("pursetimestamp"));
}

void QVMLoginHandler::getCookieWithBlock(QVMResponseBlock block) {
    json params = json::object();
    auto user = QVMUser::sharedUser();
    // Without a login the form goes out empty.
    if (user->isLogin()) {
        ext::setMutableValue(params, user->accessToken(), "accessToken");
        ext::setMutableValue(params, user->userId(), "passportId");
    }
    // Which session asks, never its token.
    DLOG("%s", user->isLogin() ? ("passportId " + user->userId().value_or("")).c_str() : "no session");
    // The request is sent with or without a session.
    post(kPassportPath, params, std::move(block));
}
