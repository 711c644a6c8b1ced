/*
 * Sets up the parent phone form. viewDidLoad registers the input and button cells, has a new
 * handler fill dataArray through getParentPhoneInfo and shows those rows. The header and
 * willDisplay hooks set spacing and one row's background.
 */
#include "products/parents/QVMParentPhoneViewController.h"

#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/common/QVMAccountForms.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMIconInputCell.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMParentPhoneViewController);

void QVMParentPhoneViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    account::registerCells<QVMIconInputCell, QVMButtonCell>(*tableView);
    handler = std::make_shared<QVMParentOpenAccountHandler>();
    handler->getParentPhoneInfo();
    // The rows are read only after getParentPhoneInfo has run, so the data source gets the filled
    // array.
    originDataSource->setRows(handler->dataArray);
    setDataSource(originDataSource);
}

std::optional<double> QVMParentPhoneViewController::heightForHeaderInSection(ui::TableView&, int section) {
    return section == 0 ? kFirstHeaderHeight : 0.01;
}

void QVMParentPhoneViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                   const ui::IndexPath& indexPath) {
    // Only the cell at index path {0, 1} has its background cleared.
    if (indexPath == ui::IndexPath{0, 1}) account::clearRowBackground(cell);
}
