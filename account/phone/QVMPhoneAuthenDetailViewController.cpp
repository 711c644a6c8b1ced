/*
 * Shows the bound phone and the way to change it. viewDidLoad has the handler build an explanation
 * row, a row showing the number and a button row. Those rows go into a data source this screen
 * creates itself, not originDataSource. modifyClick, the button action handed to showForm, pushes
 * the screen that offers the routes for proving the account.
 */
#include "account/phone/QVMPhoneAuthenDetailViewController.h"

#include "account/common/QVMAccountForms.h"
#include "account/phone/QVMModifyAuthenPhoneViewController.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMPhoneAuthenDetailViewController);

void QVMPhoneAuthenDetailViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("手机认证");
    account::registerCells<QVMRealNameAuthenticatingInfoCell, QVMRealNameNormalCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMPhoneAuthenHandler>();
    handler->getPhoneAuthenDetailInfo();
    // A fresh data source is created on every load, so rows from an earlier load are not reused.
    phoneAuthenDetailDataSource = KKTableViewDataSource::create();
    account::showForm(*this, phoneAuthenDetailDataSource, handler->dataArray,
                      &QVMPhoneAuthenDetailViewController::modifyClick);
}

void QVMPhoneAuthenDetailViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                         const ui::IndexPath& indexPath) {
    // Row 1 is the number row. The explanation and button rows get a cleared background.
    if (indexPath.row != kPhoneRow) account::clearRowBackground(cell);
}

void QVMPhoneAuthenDetailViewController::modifyClick() {
    // Nothing happens when the screen is not inside a navigation controller.
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QVMModifyAuthenPhoneViewController>(), true);
}
