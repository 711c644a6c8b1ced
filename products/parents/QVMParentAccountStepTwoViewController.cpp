/*
 * Step two follows the same order in viewDidLoad as step one, with step-two rows and an extra
 * label cell class. Its blocks scroll to a fixed offset when the card number or phone field starts
 * editing. A tap on the bank row's label pushes the bank picker, and the button pushes step three.
 * closeResignerKeyBoard drops the keyboard from both input rows and scrolls back to the top.
 */
#include "products/parents/QVMParentAccountStepTwoViewController.h"

#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/bankcard/QVMSelectBankCardViewController.h"
#include "account/common/QVMAccountForms.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMIconInputCell.h"
#include "products/parents/QVMIconInputPasswordCell.h"
#include "products/parents/QVMIconLabelIconCell.h"
#include "products/parents/QVMParentAccountStepThreeViewController.h"
#include "products/parents/QVMParentFormLayout.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMParentAccountStepTwoViewController);

void QVMParentAccountStepTwoViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    registerCell();
    handler = std::make_shared<QVMParentOpenAccountHandler>();
    handler->getParentOpenStepTwoInfo();
    originDataSource->setRows(handler->dataArray);
    cellAction();
    setDataSource(originDataSource);
    parents::addEndEditingTap(*this, &QVMParentAccountStepTwoViewController::closeResignerKeyBoard);
}

void QVMParentAccountStepTwoViewController::registerCell() {
    account::registerCells<QVMFinanceStepCell, QVMIconInputCell, QVMIconInputPasswordCell, QVMButtonCell,
                           QVMIconLabelIconCell>(*tableView);
}

void QVMParentAccountStepTwoViewController::cellAction() {
    std::weak_ptr<QVMParentAccountStepTwoViewController> weak =
        std::static_pointer_cast<QVMParentAccountStepTwoViewController>(self());
    // The reserved phone's description button reports no row: it moves nothing.
    originDataSource->attachClassDetailBlock(
        QVMIconInputCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto s = weak.lock();
            if (!s || !indexPath) return;
            // Only the card number and phone rows scroll; any other input row leaves the table as
            // it is.
            if (indexPath->row == kCardNumberRow) s->animationWithScollHeight(kCardNumberOffset);
            else if (indexPath->row == kPhoneRow) s->animationWithScollHeight(kPhoneOffset);
        });
    originDataSource->attachClassDetailBlock(
        QVMIconLabelIconCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto s = weak.lock();
            // Only the bank row opens the bank picker; taps on other label rows do nothing here.
            if (!s || !indexPath || indexPath->row != kBankRow) return;
            if (auto nav = s->navigationController())
                nav->pushViewController(std::make_shared<QVMSelectBankCardViewController>(), true);
        });
    originDataSource->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak](auto&&...) {
        auto s = weak.lock();
        if (!s) return;
        // The button reads no field; it moves on whenever a navigation controller exists.
        if (auto nav = s->navigationController())
            nav->pushViewController(std::make_shared<QVMParentAccountStepThreeViewController>(), true);
    });
}

void QVMParentAccountStepTwoViewController::animationWithScollHeight(double height) {
    parents::scrollTableTo(*tableView, height);
}

void QVMParentAccountStepTwoViewController::closeResignerKeyBoard() {
    // A row that is off screen or holds another class yields null and is skipped.
    for (int row : {kCardNumberRow, kPhoneRow})
        if (auto cell = std::dynamic_pointer_cast<QVMIconInputCell>(tableView->cellForRowAtIndexPath({0, row})))
            cell->resignKeyBoard();
    // Scrolling back to 0 undoes the offsets set while editing.
    animationWithScollHeight(0);
}

void QVMParentAccountStepTwoViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                            const ui::IndexPath& indexPath) {
    // Only section 0 rows 0 and 5 lose their background; if the handler's rows move, these paths
    // must move with them.
    if (indexPath == ui::IndexPath{0, 0} || indexPath == ui::IndexPath{0, 5}) account::clearRowBackground(cell);
}
