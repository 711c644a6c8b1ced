/*
 * Lists the card holder in row 0 and the bindable banks in rows 1 to n. Every viewWillAppear calls
 * requestNet, which replaces dataArray with the banks under "data" → "quick" and reloads the
 * table. Row indexes map to banks by subtracting one. Selecting a bank pushes the add-card form
 * with that bank and the same logo list.
 */
#include "account/bankcard/QVMSelectBankCardViewController.h"

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMAddBankCardViewController.h"
#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardHolderInfoCell.h"
#include "account/bankcard/QVMCardInfoCell.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/common/QVMAccountForms.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMSelectBankCardViewController);

void QVMSelectBankCardViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    registerCell();
}

void QVMSelectBankCardViewController::registerCell() {
    account::registerCells<QVMCardHolderInfoCell, QVMCardInfoCell>(*tableView);
}

void QVMSelectBankCardViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    requestNet();
}

void QVMSelectBankCardViewController::requestNet() {
    std::weak_ptr<QVMSelectBankCardViewController> weak =
        std::static_pointer_cast<QVMSelectBankCardViewController>(self());
    // The error is ignored: the list is rebuilt from whatever reply came back.
    QVMParentOpenAccountHandler::getBankList([weak](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->dataArray = QVMParentOpenAccountHandler::bankModels(reply, "quick");
        // The reload follows the replacement, so the row count and the cells read the new list.
        screen->tableView->reloadData();
    });
}

int QVMSelectBankCardViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The extra row is the card holder, so an empty bank list still gives one row.
    return static_cast<int>(dataArray.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> QVMSelectBankCardViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Row 0 gives bank -1, which is the holder; row 3 gives dataArray[2].
    const int bank = indexPath.row - 1;
    // Out-of-range rows also fall back to the holder cell rather than indexing past the list.
    if (bank < 0 || bank >= static_cast<int>(dataArray.size())) {
        auto holder = QVMCardHolderInfoCell::cellForRowAtIndexPath(indexPath, table);
        if (holder) holder->config();
        return holder;
    }
    auto cell = QVMCardInfoCell::cellForRowAtIndexPath(indexPath, table);
    // A null bank entry returns the card cell unconfigured.
    if (cell && dataArray[static_cast<size_t>(bank)]) {
        // boleanClick is set to 0 every time, before the cell is configured with the bank.
        cell->boleanClick = 0;
        cell->configWithModel(*dataArray[static_cast<size_t>(bank)], bankLogoBgList);
    }
    return cell;
}

std::optional<double> QVMSelectBankCardViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    // Only row 0 gets the holder height, so an out-of-range row is drawn as a holder but sized as
    // a card.
    return indexPath.row == 0 ? QVMCardHolderInfoCell::cellHeight() : QVMCardInfoCell::cellHeight();
}

std::optional<double> QVMSelectBankCardViewController::heightForFooterInSection(ui::TableView&, int) {
    return kFooterHeight;
}

ui::ViewPtr QVMSelectBankCardViewController::viewForFooterInSection(ui::TableView&, int) {
    // The footer view uses the same height as heightForFooterInSection, so the two stay in step.
    return viewForHeaderFooterDefautlViewWithHeight(kFooterHeight);
}

void QVMSelectBankCardViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, indexPath);
    const int bank = indexPath.row - 1;
    // The holder row and out-of-range rows open nothing.
    if (bank < 0 || bank >= static_cast<int>(dataArray.size())) return;
    auto form = std::make_shared<QVMAddBankCardViewController>();
    form->bankModel = dataArray[static_cast<size_t>(bank)];
    // The form gets the same logo list, so both screens draw the same logos.
    form->bankLogoBgList = bankLogoBgList;
    // Without a navigation controller, the form is built but never shown.
    if (auto nav = navigationController()) nav->pushViewController(form, true);
}
