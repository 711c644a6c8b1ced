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

bool lengthWithin(const std::string& text, size_t min, size_t max) {
    const size_t length = fnd::text::utf16Length(text);
    return length >= min && length <= max;
}

} // namespace

void QVMModifyLoginPasswordViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    QVMPasswordInputCell::registerWithTableView(*tableView);
    QVMButtonCell::registerWithTableView(*tableView);
    handler = std::make_shared<QVMAccountSafeHandler>();
    handler->getModifyPasswordInfo(isTradePassword());
    setTitle(isTradePassword() ? "修改交易密码" : "修改登录密码");

    originDataSource->setSectionHeaderHeight(kHeaderHeight);
    originDataSource->setRows(handler->dataArray);
    std::weak_ptr<QVMModifyLoginPasswordViewController> weak =
        std::static_pointer_cast<QVMModifyLoginPasswordViewController>(self());
    originDataSource->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak](auto&&...) {
        if (auto screen = weak.lock()) screen->okClick();
    });
    setDataSource(originDataSource);
}

void QVMModifyLoginPasswordViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                           const ui::IndexPath& indexPath) {
    if (indexPath.row == kButtonRow) account::clearRowBackground(cell);
}

std::string QVMModifyLoginPasswordViewController::typedText(int row) const {
    auto cell = tableView ? std::dynamic_pointer_cast<QVMPasswordInputCell>(tableView->cellForRowAtIndexPath({0, row}))
                          : nullptr;
    return cell ? cell->inputTextField()->text() : std::string();
}

void QVMModifyLoginPasswordViewController::okClick() {
    const std::string password = typedText(kOldPasswordRow);
    const std::string newPassword = typedText(kNewPasswordRow);
    if (!lengthWithin(password, kMinLength, kMaxLength)) {
        showHudWithText("原密码长度应为6-20个字符");
        return;
    }
    if (!lengthWithin(newPassword, kMinLength, kMaxLength)) {
        showHudWithText("新密码长度应为6-20个字符");
        return;
    }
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
        HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kTradeModifiedEvent));
        showHudWithText("修改交易密码成功");
    } else {
        showHudWithText("修改登录密码成功");
    }
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
