/*
 * Shows the read-only real-name page. viewDidLoad registers the three cell types it uses. It
 * passes the pushed userInfoModel to its own handler, builds the rows from it, and installs them
 * in a data source it creates itself. willDisplayCell clears the backgrounds of the first row
 * only.
 */
#include "account/realname/QVMRealNameAuthenticatedViewController.h"

#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameInfoCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "platform/ui/TableView.h"

FND_REGISTER_CLASS(QVMRealNameAuthenticatedViewController);

void QVMRealNameAuthenticatedViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMRealNameNormalCell::registerWithTableView(*tableView);
    QVMRealNameInfoCell::registerWithTableView(*tableView);
    QVMRealNameInPutCell::registerWithTableView(*tableView);
    handler_ = std::make_shared<QVMRealNameHandler>();
    // The model has to be in place before getRealNameInfo builds the rows, so it must be set
    // before the screen loads.
    handler_->userInfoModel = userInfoModel;
    handler_->getRealNameInfo();
    baseDataSource_ = KKTableViewDataSource::create();
    // The rows are set after the handler has filled dataArray.
    baseDataSource_->setRows(handler_->dataArray);
    setDataSource(baseDataSource_);
}

void QVMRealNameAuthenticatedViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                             const ui::IndexPath& indexPath) {
    // The head picture sits on the grey background.
    if (indexPath.row != 0) return;
    // Both the cell and its content view are cleared; the head picture row would stay opaque if
    // either kept its background.
    cell.setBackgroundColor(ui::Color::clearColor());
    cell.contentView()->setBackgroundColor(ui::Color::clearColor());
}
