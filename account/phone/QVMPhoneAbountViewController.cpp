/*
 * Takes the new number of a phone change and checks with the service that no account uses it. A
 * free number moves on to the SMS-code screen. The purpose this screen was opened with decides the
 * purpose passed on, and whether the trade-password hash travels with it. The rows are the
 * handler's explanation, input and button section.
 */
#include "account/phone/QVMPhoneAbountViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMAccountForms.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMPhoneAbountViewController);

void QVMPhoneAbountViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("修改认证手机");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMRealNameInPutCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMPhoneAuthenHandler>();
    handler->getNewPhoneAuthenInfo();
    account::showForm(*this, originDataSource, handler->dataArray, &QVMPhoneAbountViewController::buttonClick);
}

void QVMPhoneAbountViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) {
    // Only the number input row keeps its background.
    if (indexPath.row != kPhoneRow) account::clearRowBackground(cell);
}

void QVMPhoneAbountViewController::buttonClick() {
    const std::string phone = account::inputText<QVMRealNameInPutCell>(tableView, kPhoneRow);
    // The format is checked before any request, so an invalid number never reaches mobileExist.
    if (!ext::isValidateTelPhoneNum(phone)) {
        showHudWithText("请输入正确的手机号");
        return;
    }
    auto screen = std::static_pointer_cast<QVMPhoneAbountViewController>(self());
    // Capturing the screen keeps it alive until the answer comes. The number is captured by value,
    // so later edits to the field do not change what the SMS step receives.
    handler->mobileExist(phone, [screen, phone](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        if (error) {
            // Here an error means the number is already registered, or the check failed. Either
            // way the service's "msg" is shown and the flow stops.
            account::showReplyMessage(*screen, reply);
            return;
        }
        auto sms = std::make_shared<QVMRegisterStepTwoViewController>();
        sms->phone = phone;
        // Coming from old-phone verification, the SMS step is told this is the new number of a
        // change.
        if (screen->fromVC == QVMVerifyPurposeVerifyOldPhone) {
            sms->fromVC = QVMVerifyPurposeChangePhoneNew;
        } else if (screen->fromVC == QVMVerifyPurposeChangePhoneByTradePassword) {
            sms->fromVC = QVMVerifyPurposeChangePhoneByTradePassword;
            // The hash is forwarded only when it is present and non-empty. Otherwise the SMS
            // screen's own value stays as it is.
            if (screen->tradePassword && !screen->tradePassword->empty()) sms->tradePassword = screen->tradePassword;
        } else {
            // Any other purpose stops here, so a free number leads nowhere.
            return;
        }
        if (auto nav = screen->navigationController()) nav->pushViewController(sms, true);
    });
}
