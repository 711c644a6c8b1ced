/*
 * Builds the trade-password check that comes before entering a new phone number. viewDidLoad has
 * the handler fill one section: an explanation row, a password row and a button row. It hands that
 * section, with nextClick as the action, to showForm. nextClick checks the length locally, then
 * sends the password to the service. checkReply reads the answer and, on success, pushes the
 * new-number screen with purpose 4 and the password's MD5.
 */
#include "account/phone/QVMModifyByTradePasswordViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMAccountForms.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/phone/QVMPhoneAbountViewController.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMModifyByTradePasswordViewController);

void QVMModifyByTradePasswordViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("身份验证");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMPasswordInputCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMPhoneAuthenHandler>();
    handler->getModifyByPhoneInfo();
    // The handler's rows are built before showForm receives dataArray, so the form starts with all
    // three rows.
    account::showForm(*this, originDataSource, handler->dataArray, &QVMModifyByTradePasswordViewController::nextClick);
}

void QVMModifyByTradePasswordViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                             const ui::IndexPath& indexPath) {
    // Only the password input row keeps its own background. The explanation row and the button row
    // are cleared.
    if (indexPath.row != kPasswordRow) account::clearRowBackground(cell);
}

void QVMModifyByTradePasswordViewController::nextClick() {
    const std::string password = account::inputText<QVMPasswordInputCell>(tableView, kPasswordRow);
    // The length is counted in UTF-16 units, not bytes, so six Chinese characters count as 6
    // rather than 18. Example: "12345" gives 5, which is below 6, so the hud is shown and nothing
    // is sent.
    if (fnd::text::utf16Length(password) < kMinLength) {
        showHudWithText("交易密码必须大于6位");
        return;
    }
    // The shared pointer captured in the callback keeps the screen alive until the reply arrives,
    // even if it has been popped.
    auto screen = std::static_pointer_cast<QVMModifyByTradePasswordViewController>(self());
    handler->checkPassword(password, [screen, password](const nlohmann::json& reply,
                                                        const std::optional<fnd::Error>& error) {
        screen->checkReply(password, reply, error);
    });
}

void QVMModifyByTradePasswordViewController::checkReply(const std::string& password, const nlohmann::json& reply,
                                                        const std::optional<fnd::Error>& error) {
    // An error that comes with a reply object carries the service's own wording, so that wording
    // is shown instead of the generic text.
    if (error && reply.is_object()) {
        account::showReplyMessage(*this, reply);
        return;
    }
    // A missing "retcode" defaults to -1, so a reply without it counts as a wrong password. An
    // error without a reply object also shows the generic message.
    if (error || !reply.is_object() || fnd::jsonInteger(reply, "retcode", -1) != 0) {
        showHudWithText("密码错误");
        return;
    }
    auto next = std::make_shared<QVMPhoneAbountViewController>();
    next->fromVC = QVMVerifyPurposeChangePhoneByTradePassword;
    // Only the hash goes on, never the typed text.
    next->tradePassword = ext::toMD5(password);
    // Without a navigation controller the check succeeds but nothing is pushed.
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}
