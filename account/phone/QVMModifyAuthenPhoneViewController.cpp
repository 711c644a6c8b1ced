/*
 * Changing the authenticated phone. The rows depend on whether a trade password is set, read once
 * at load. Taps on two cell classes share one handler that routes by row: the hotline row calls,
 * the old-phone row pushes SMS verification of the current number, and the trade-password row
 * pushes the change-by-trade-password screen only when one is set.
 */
#include "account/phone/QVMModifyAuthenPhoneViewController.h"

#include "account/common/QVMAccountForms.h"
#include "account/phone/QVMModifyByTradePasswordViewController.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMLRCell.h"

FND_REGISTER_CLASS(QVMModifyAuthenPhoneViewController);

void QVMModifyAuthenPhoneViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("修改认证手机");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMLRCell>(*tableView);
    handler = std::make_shared<QVMPhoneAuthenHandler>();
    // Kept in a member so that rowTapped later uses the same answer that chose the rows.
    withTradePassword_ = QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting();
    if (withTradePassword_)
        handler->getModifyAuthenPhoneInfo();
    else
        handler->getModifyAuthenPhoneInfoWithNoTranspwsetting();
    originDataSource->setRows(handler->dataArray);
    std::weak_ptr<QVMModifyAuthenPhoneViewController> weak =
        std::static_pointer_cast<QVMModifyAuthenPhoneViewController>(self());
    auto tapped = [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
        auto screen = weak.lock();
        if (screen && indexPath) screen->rowTapped(indexPath->row);
    };
    // The same tap block goes to both cell classes, so rows of either kind reach rowTapped.
    originDataSource->attachClassTapBlock(QVMLRCell::classInfo(), tapped);
    originDataSource->attachClassTapBlock(QVMRealNameAuthenticatingInfoCell::classInfo(), tapped);
    setDataSource(originDataSource);
}

void QVMModifyAuthenPhoneViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                         const ui::IndexPath& indexPath) {
    // Row 0 and the hotline row get a cleared background.
    if (indexPath.row == 0 || indexPath.row == hotlineRow()) account::clearRowBackground(cell);
}

void QVMModifyAuthenPhoneViewController::rowTapped(int row) {
    // The hotline is handled before the navigation lookup, so the call works even without a
    // navigation controller.
    if (row == hotlineRow()) {
        callPhone();
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    if (row == kOldPhoneRow) {
        const auto phone = QVMUser::sharedUser()->phone();
        // An account with no or an empty phone number gets no SMS step.
        if (!phone || phone->empty()) return;
        auto sms = std::make_shared<QVMRegisterStepTwoViewController>();
        sms->fromVC = QVMVerifyPurposeVerifyOldPhone;
        sms->phone = phone;
        nav->pushViewController(sms, true);
    } else if (row == kTradePasswordRow && withTradePassword_) {
        nav->pushViewController(std::make_shared<QVMModifyByTradePasswordViewController>(), true);
    }
}

// The call offer is left entirely to the shared account helper.
void QVMModifyAuthenPhoneViewController::callPhone() { account::offerHotlineCall(*this); }
