/*
 * The trade-password page has two rows from the handler. A tap on a normal cell goes to rowTapped
 * by row index: row 0 pushes the change screen with the trade purpose, and row 1 pushes the SMS
 * step for resetting, sent to the user's phone.
 */
#include "account/password/QVMTradePasswordViewController.h"

#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMModifyLoginPasswordViewController.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "core/session/QVMUser.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMLoginNormalCell.h"

FND_REGISTER_CLASS(QVMTradePasswordViewController);

void QVMTradePasswordViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("交易密码管理");
    QVMLoginNormalCell::registerWithTableView(*tableView);
    handler = std::make_shared<QVMAccountSafeHandler>();
    handler->getTradePasswordInfo();

    originDataSource->setSectionHeaderHeight(kHeaderHeight);
    originDataSource->setRows(handler->dataArray);
    std::weak_ptr<QVMTradePasswordViewController> weak =
        std::static_pointer_cast<QVMTradePasswordViewController>(self());
    // The weak capture stops the data source's block from keeping the screen alive. A tap without
    // an index path is ignored.
    originDataSource->attachClassTapBlock(
        QVMLoginNormalCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto screen = weak.lock();
            if (screen && indexPath) screen->rowTapped(indexPath->row);
        });
    setDataSource(originDataSource);
}

void QVMTradePasswordViewController::rowTapped(int row) {
    auto nav = navigationController();
    // Without a navigation controller no row does anything.
    if (!nav) return;
    if (row == kModifyRow) {
        auto modify = std::make_shared<QVMModifyLoginPasswordViewController>();
        // Set before the push, because the modify screen reads fromVC in viewDidLoad to choose its
        // trade texts.
        modify->fromVC = QVMVerifyPurposeModifyTradePassword;
        nav->pushViewController(modify, true);
    } else if (row == kFindRow) {
        const auto phone = QVMUser::sharedUser()->phone();
        // An empty number is none (an account without a phone).
        if (!phone || phone->empty()) return;
        auto sms = std::make_shared<QVMRegisterStepTwoViewController>();
        sms->fromVC = QVMVerifyPurposeResetTradePassword;
        sms->phone = phone;
        nav->pushViewController(sms, true);
    }
}
