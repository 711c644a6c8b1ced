/*
 * Fills the password screens' single table section with form rows, and sends the three password
 * requests. Each builder clears dataArray and adds one section whose rows name a screen class, a
 * cell class and a height. Each request hashes its passwords with MD5, puts them in a JSON form
 * under fixed keys, and hands the form to postWithFormToken with a path.
 */
#include "account/password/QVMAccountSafeHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMAccountForms.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "core/network/QVMConfig.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMLoginNormalCell.h"

using nlohmann::json;

namespace {

// An empty optional stays empty, so a missing password is passed on as missing rather than hashed
// as text.
QVMAccountSafeHandler::Text md5(const QVMAccountSafeHandler::Text& text) {
    if (!text) return std::nullopt;
    return ext::toMD5(*text);
}

} // namespace

// The section list exists from construction, so the builders can clear it without a null check.
QVMAccountSafeHandler::QVMAccountSafeHandler() : dataArray(std::make_shared<KKSections>()) {}

void QVMAccountSafeHandler::getModifyPasswordInfo(bool /*tradePassword*/) {
    // Both modes show the same rows; the cells tell the screens apart by class.
    const auto& screenClass = screen::QVMModifyLoginPasswordViewController();
    dataArray->clear();
    dataArray->push_back({
        account::formRow(screenClass, QVMPasswordInputCell::classInfo(), QVMPasswordInputCell::cellHeight()),
        account::formRow(screenClass, QVMPasswordInputCell::classInfo(), QVMPasswordInputCell::cellHeight()),
        account::formRow(screenClass, QVMButtonCell::classInfo(), QVMButtonCell::cellHeight()),
    });
}

void QVMAccountSafeHandler::getTradePasswordInfo() {
    // Two plain rows and no button; the cells' own content tells the two rows apart.
    const auto& screenClass = screen::QVMTradePasswordViewController();
    dataArray->clear();
    dataArray->push_back({
        account::formRow(screenClass, QVMLoginNormalCell::classInfo(), QVMLoginNormalCell::cellHeight()),
        account::formRow(screenClass, QVMLoginNormalCell::classInfo(), QVMLoginNormalCell::cellHeight()),
    });
}

void QVMAccountSafeHandler::getSettingTradePasswordInfo() {
    const auto& screenClass = screen::QVMResetTradePasswordViewController();
    dataArray->clear();
    // The explanation cell takes its two-line height.
    dataArray->push_back({
        account::formRow(screenClass, QVMRealNameAuthenticatingInfoCell::classInfo(),
                         QVMRealNameAuthenticatingInfoCell::twoLineHeight()),
        account::formRow(screenClass, QVMPasswordInputCell::classInfo(), QVMPasswordInputCell::cellHeight()),
        account::formRow(screenClass, QVMButtonCell::classInfo(), QVMButtonCell::cellHeight()),
    });
}

void QVMAccountSafeHandler::postWithFormToken(const char* path, json params, QVMResponseBlock block) {
    // Passes this handler's error domain and no extra value to the base version, so callers only
    // give a path, a form and a block.
    QVMHandler::postWithFormToken(path, std::move(params), kTokenErrorDomain, std::nullopt, std::move(block));
}

void QVMAccountSafeHandler::modifyLoginPassword(const Text& password, const Text& newPassword, QVMResponseBlock block) {
    json params = json::object();
    // The old password goes under "password" and the new one under "newpassword", both hashed.
    ext::setMutableValue(params, md5(password), "password");
    ext::setMutableValue(params, md5(newPassword), "newpassword");
    postWithFormToken(kResetLoginPwdPath, std::move(params), std::move(block));
}

void QVMAccountSafeHandler::modifyTradePassword(const Text& password, const Text& newPassword, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, md5(password), "password");
    ext::setMutableValue(params, md5(newPassword), "newpassword");
    postWithFormToken(kModifyTradePwdPath, std::move(params), std::move(block));
}

void QVMAccountSafeHandler::firstSettingTradePassword(const Text& password, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, md5(password), "password");
    // A first setting has no old password, so only "password" is sent.
    postWithFormToken(kSetTradePasswordPath, std::move(params), std::move(block));
}
