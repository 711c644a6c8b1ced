/*
 * Changes a password by giving the old one. viewDidLoad asks the handler for the login or trade
 * variant's rows and shows them as a form whose button calls okClick. okClick checks both lengths
 * and sends the change, and modifyReply reports the result and pops back.
 */
#include "account/password/QVMModifyLoginPasswordViewController.h"

#include <nlohmann/json.hpp>

#include "account/common/QVMAccountForms.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMPasswordInputCell.h"
#include "core/services/HTObservePointRecoder.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMModifyLoginPasswordViewController);

namespace {

// Counts UTF-16 units, so a character outside the basic plane counts as two. The bounds are
// inclusive: 6 and 20 pass, while 5 and 21 fail.
bool lengthWithin(const std::string& text, size_t min, size_t max) {
    const size_t length = fnd::text::utf16Length(text);
    return length >= min && length <= max;
}

} // namespace

void QVMModifyLoginPasswordViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    account::registerCells<QVMPasswordInputCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMAccountSafeHandler>();
    // isTradePassword reads fromVC here, so the opener must set fromVC before the view loads.
    handler->getModifyPasswordInfo(isTradePassword());
    setTitle(isTradePassword() ? "修改交易密码" : "修改登录密码");
    originDataSource->setSectionHeaderHeight(kHeaderHeight);
    account::showForm(*this, originDataSource, handler->dataArray, &QVMModifyLoginPasswordViewController::okClick);
}

void QVMModifyLoginPasswordViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                           const ui::IndexPath& indexPath) {
    if (indexPath.row == kButtonRow) account::clearRowBackground(cell);
}

void QVMModifyLoginPasswordViewController::okClick() {
    // Fields are read by row index, so these constants must match the order of the handler's rows.
    const std::string password = account::inputText<QVMPasswordInputCell>(tableView, kOldPasswordRow);
    const std::string newPassword = account::inputText<QVMPasswordInputCell>(tableView, kNewPasswordRow);
    // The old password is checked first, so when both are wrong only its message shows.
    if (!lengthWithin(password, kMinLength, kMaxLength)) {
        showHudWithText("原密码长度应为6-20个字符");
        return;
    }
    if (!lengthWithin(newPassword, kMinLength, kMaxLength)) {
        showHudWithText("新密码长度应为6-20个字符");
        return;
    }
    // The strong capture keeps the screen alive until the reply arrives, even if it was popped
    // meanwhile.
    auto screen = std::static_pointer_cast<QVMModifyLoginPasswordViewController>(self());
    auto done = [screen](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        screen->modifyReply(reply, error);
    };
    if (isTradePassword())
        handler->modifyTradePassword(password, newPassword, done);
    else
        handler->modifyLoginPassword(password, newPassword, done);
}

void QVMModifyLoginPasswordViewController::modifyReply(const nlohmann::json& reply,
                                                       const std::optional<fnd::Error>& error) {
    if (error) {
        account::showReplyMessage(*this, reply);
        return;
    }
    // An end with neither reply nor error is no success: the screen stays.
    if (!reply.is_object()) return;
    if (isTradePassword()) {
        // The tracking event is recorded only for a trade-password change.
        HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kTradeModifiedEvent));
        showHudWithText("修改交易密码成功");
    } else {
        showHudWithText("修改登录密码成功");
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
