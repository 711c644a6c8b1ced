/*
 * Binds a phone right after login. The form is the handler's explanation, input and button
 * section. buttonClick checks the typed number locally, records the bind event and hands off to
 * validMobilePhone. validMobilePhone asks the service whether the number is free and, if so,
 * pushes the SMS step with the bind purpose. leftButtonClick is the way out; it logs the user out
 * only while no phone is bound.
 */
#include "account/phone/QVMPhoneAuthenViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/common/QVMAccountForms.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMUser.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMPhoneAuthenViewController);

void QVMPhoneAuthenViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("手机认证");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMRealNameInPutCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMPhoneAuthenHandler>();
    handler->getPhoneAuthenInfo();
    account::showForm(*this, originDataSource, handler->dataArray, &QVMPhoneAuthenViewController::buttonClick);
}

void QVMPhoneAuthenViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) {
    // Row 1, the number input, keeps its background; the other rows are cleared.
    if (indexPath.row != kPhoneRow) account::clearRowBackground(cell);
}

void QVMPhoneAuthenViewController::leftButtonClick() {
    // Declining the bind ends the session; once a bind went through (its
    // answer came after the user came back here) the session is complete.
    auto user = QVMUser::sharedUser();
    // A missing phone counts as empty through value_or(""), so both "no phone" and "" log out.
    // Dismissing happens in every case.
    if (user->phone().value_or("").empty()) user->quitLogin();
    dismissViewControllerAnimated(true);
}

void QVMPhoneAuthenViewController::buttonClick() {
    const std::string phone = account::inputText<QVMRealNameInPutCell>(tableView, kPhoneRow);
    // An empty field and a malformed number get different messages, so the empty check has to come
    // first.
    if (phone.empty()) {
        showHudWithText("请填写手机号");
        return;
    }
    if (!ext::isValidateTelPhoneNum(phone)) {
        showHudWithText("请填写正确的手机号");
        return;
    }
    // The event is recorded only after the format checks pass, before the service is asked. A
    // taken number is therefore still counted.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kBindEvent));
    validMobilePhone(phone);
}

void QVMPhoneAuthenViewController::validMobilePhone(const std::string& phone) {
    auto screen = std::static_pointer_cast<QVMPhoneAuthenViewController>(self());
    // The captured screen stays alive until the answer arrives, and the number is captured by
    // value.
    handler->mobileExist(phone, [screen, phone](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        if (error) {
            // An error means the number is taken or the check failed; the service's wording is
            // shown and no step is pushed.
            account::showReplyMessage(*screen, reply);
            return;
        }
        auto sms = std::make_shared<QVMRegisterStepTwoViewController>();
        sms->fromVC = QVMVerifyPurposeBindPhone;
        sms->phone = phone;
        if (auto nav = screen->navigationController()) nav->pushViewController(sms, true);
    });
}
