/*
 * Sets the first trade password. viewDidLoad shows the handler's three rows (info, password,
 * button) as a form. okClick checks only a minimum length and sends the password. settingReply
 * accepts only a reply object without error and with retcode 0, then shows success and runs
 * setTradeSuccess.
 */
#include "account/password/QVMResetTradePasswordViewController.h"

#include <string>

#include <nlohmann/json.hpp>

#include "account/common/QVMAccountForms.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMResetTradePasswordViewController);

void QVMResetTradePasswordViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("设置交易密码");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMPasswordInputCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMAccountSafeHandler>();
    handler->getSettingTradePasswordInfo();
    account::showForm(*this, originDataSource, handler->dataArray, &QVMResetTradePasswordViewController::okClick);
}

void QVMResetTradePasswordViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                          const ui::IndexPath& indexPath) {
    // The info and button rows get a cleared background.
    if (indexPath.row == kInfoRow || indexPath.row == kButtonRow) account::clearRowBackground(cell);
}

void QVMResetTradePasswordViewController::okClick() {
    const std::string password = account::inputText<QVMPasswordInputCell>(tableView, kPasswordRow);
    // No upper limit: the service decides.
    if (fnd::text::utf16Length(password) < kMinLength) {
        showHudWithText("密码必须大于6位");
        return;
    }
    auto screen = std::static_pointer_cast<QVMResetTradePasswordViewController>(self());
    handler->firstSettingTradePassword(password, [screen](const nlohmann::json& reply,
                                                          const std::optional<fnd::Error>& error) {
        screen->settingReply(reply, error);
    });
}

void QVMResetTradePasswordViewController::settingReply(const nlohmann::json& reply,
                                                       const std::optional<fnd::Error>& error) {
    // Set only when the service said so: an end without a reply object is a failure.
    if (!reply.is_object()) {
        showHudWithText("设置密码失败");
        return;
    }
    if (error) {
        account::showReplyMessage(*this, reply);
        return;
    }
    // A missing retcode reads as -1, so any reply not carrying 0 ends here silently, with no hud.
    if (fnd::jsonInteger(reply, "retcode", -1) != 0) return;
    showHudWithText("设置密码成功");
    if (setTradeSuccess) {
        auto success = setTradeSuccess; // the callback may replace itself
        success();
    }
}
