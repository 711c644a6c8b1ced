/*
 * Builds the rows of the phone screens and sends the two phone requests. Every builder replaces
 * the single section in dataArray. Each row is a formRow for the screen it belongs to, so the info
 * cell can later choose its text by screen. mobileExist posts the number. checkPassword posts the
 * password's MD5 through the account-safety handler's form-token path.
 */
#include "account/phone/QVMPhoneAuthenHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMAccountForms.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "core/network/QVMConfig.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMLRCell.h"

using account::formRow;

namespace {

// The explanation row is always two lines high, whatever text the cell later puts in it.
BaseViewModelPtr infoRow(const fnd::ClassInfo& screenClass) {
    return formRow(screenClass, QVMRealNameAuthenticatingInfoCell::classInfo(),
                   QVMRealNameAuthenticatingInfoCell::twoLineHeight());
}

BaseViewModelPtr buttonRow(const fnd::ClassInfo& screenClass) {
    return formRow(screenClass, QVMButtonCell::classInfo(), QVMButtonCell::cellHeight());
}

// Explanation, one input row, button.
std::vector<BaseViewModelPtr> inputForm(const fnd::ClassInfo& screenClass, const fnd::ClassInfo& inputCell,
                                        double inputHeight) {
    // This order puts the input at index 1, which is the kPhoneRow and kPasswordRow that the
    // screens read back.
    return {infoRow(screenClass), formRow(screenClass, inputCell, inputHeight), buttonRow(screenClass)};
}

BaseViewModelPtr choiceRow() {
    // Route rows always belong to the change-choice screen, whichever builder uses them.
    return formRow(screen::QVMModifyAuthenPhoneViewController(), QVMLRCell::classInfo(), QVMLRCell::cellHeight());
}

} // namespace

// dataArray starts out empty but never null, so replaceRows can clear it before the first build.
QVMPhoneAuthenHandler::QVMPhoneAuthenHandler() : dataArray(std::make_shared<KKSections>()) {}

void QVMPhoneAuthenHandler::replaceRows(std::vector<BaseViewModelPtr> section) {
    dataArray->clear();
    // Clearing first means calling a builder twice still leaves exactly one section.
    dataArray->push_back(std::move(section));
}

void QVMPhoneAuthenHandler::getPhoneAuthenInfo() {
    replaceRows(inputForm(screen::QVMPhoneAuthenViewController(), QVMRealNameInPutCell::classInfo(),
                          QVMRealNameInPutCell::cellHeight()));
}

void QVMPhoneAuthenHandler::getPhoneAuthenDetailInfo() {
    replaceRows(inputForm(screen::QVMPhoneAuthenDetailViewController(), QVMRealNameNormalCell::classInfo(),
                          QVMRealNameNormalCell::cellHeight()));
}

void QVMPhoneAuthenHandler::getModifyAuthenPhoneInfo() {
    const auto& screenClass = screen::QVMModifyAuthenPhoneViewController();
    // Row 0 is the explanation, row 1 the old-phone route, row 2 the trade-password route and row
    // 3 the hotline notice. That is why the hotline row is 3 here.
    replaceRows({infoRow(screenClass), choiceRow(), choiceRow(), infoRow(screenClass)});
}

void QVMPhoneAuthenHandler::getModifyAuthenPhoneInfoWithNoTranspwsetting() {
    const auto& screenClass = screen::QVMModifyAuthenPhoneViewController();
    // Without the trade-password route the hotline notice moves up to row 2.
    replaceRows({infoRow(screenClass), choiceRow(), infoRow(screenClass)});
}

void QVMPhoneAuthenHandler::getModifyByPhoneInfo() {
    replaceRows(inputForm(screen::QVMModifyByTradePasswordViewController(), QVMPasswordInputCell::classInfo(),
                          QVMPasswordInputCell::cellHeight()));
}

void QVMPhoneAuthenHandler::getNewPhoneAuthenInfo() {
    replaceRows(inputForm(screen::QVMPhoneAbountViewController(), QVMRealNameInPutCell::classInfo(),
                          QVMRealNameInPutCell::cellHeight()));
}

void QVMPhoneAuthenHandler::mobileExist(const std::optional<std::string>& phone, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    // When no number is given, "mobileno" stays out of the body, so an empty object is posted.
    ext::setMutableValue(params, phone, "mobileno");
    // replyObjectRequired wraps the block, so a reply that is not an object reaches the caller as
    // an error.
    sharedClient()->POST(QVMConfig::apiURL(kMobileExistPath), params, replyObjectRequired(std::move(block)));
}

void QVMPhoneAuthenHandler::checkPassword(const std::optional<std::string>& password, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    // The plain text is never put in the body. Only its MD5 is set, and only when a password was
    // given.
    if (password) ext::setMutableValue(params, ext::toMD5(*password), "password");
    QVMAccountSafeHandler::postWithFormToken(kCheckPasswordPath, std::move(params), std::move(block));
}
