/*
 * Step three shows the finished account. viewDidLoad registers the step-mark and success cells,
 * fills the table from the handler's step-three rows, calls cellAction, which attaches nothing,
 * and sets the data source.
 */
#include "products/parents/QVMParentAccountStepThreeViewController.h"

#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/common/QVMAccountForms.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMParentOpenSuccessCell.h"

FND_REGISTER_CLASS(QVMParentAccountStepThreeViewController);

void QVMParentAccountStepThreeViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    registerCell();
    handler = std::make_shared<QVMParentOpenAccountHandler>();
    handler->getParentOpenStepThreeInfo();
    originDataSource->setRows(handler->dataArray);
    cellAction();
    setDataSource(originDataSource);
}

void QVMParentAccountStepThreeViewController::registerCell() {
    account::registerCells<QVMFinanceStepCell, QVMParentOpenSuccessCell>(*tableView);
}
