/*
 * Runs the bound-card list screen. Each appearance requests the user's cards and then the bank
 * configuration, and it reloads the table once both have arrived. There is one row per card, drawn
 * with the card and the configuration list, followed by one add row; selecting the add row opens
 * the bank choice with the same configuration. Replies that belong to a chain replaced by a newer
 * appearance, or that arrive after the screen is gone, are dropped.
 */
#include "account/bankcard/QVMMyBankCardListViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMAddBankCardCell.h"
#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardDetailInfoCell.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/bankcard/QVMSelectBankCardViewController.h"
#include "account/common/QVMAccountForms.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMMyBankCardListViewController);

void QVMMyBankCardListViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    registerCell();
}

void QVMMyBankCardListViewController::registerCell() {
    account::registerCells<QVMCardDetailInfoCell, QVMAddBankCardCell>(*tableView);
}

void QVMMyBankCardListViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    view()->setBackgroundColor(ext::colorWithHEX(kBackgroundColor));
    tableView->setBackgroundColor(ext::colorWithHEX(kBackgroundColor));
    // Runs on every appearance, so coming back from adding a card requests the list again.
    requestNet();
}

void QVMMyBankCardListViewController::requestNet() {
    std::weak_ptr<QVMMyBankCardListViewController> weak =
        std::static_pointer_cast<QVMMyBankCardListViewController>(self());
    // The screen while this chain is the latest.
    auto current = [weak, ticket = requests_.issue()] {
        auto screen = weak.lock();
        return screen && ticket.isLatest() ? screen : nullptr;
    };
    // An end without a reply object is a failure, not an empty list.
    QVMParentOpenAccountHandler::getMyBankList(QVMHandler::replyObjectRequired([current](
                                                   const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        auto screen = current();
        if (!screen) return;
        if (error) {
            // A failure of the first request leaves both lists and the table as they were.
            screen->showHudWithText(kLoadFailure);
            return;
        }
        // The card list is replaced now, but the table reloads only after the configuration reply,
        // so that cards and logos appear together.
        screen->bankList = QVMParentOpenAccountHandler::bankModels(reply, "list");
        QVMParentOpenAccountHandler::getBankLogoAndBg(QVMHandler::replyObjectRequired([current](
                                                          const nlohmann::json& config,
                                                          const std::optional<fnd::Error>& configError) {
            auto s = current();
            if (!s) return;
            if (configError) {
                // If this fails, the new cards are already stored, but no reload happens in this
                // chain.
                s->showHudWithText(kLoadFailure);
                return;
            }
            s->bankLogoBgList = QVMParentOpenAccountHandler::logoEntries(config);
            s->tableView->reloadData();
        }));
    }));
}

void QVMMyBankCardListViewController::leftButtonClick() {
    if (!leftClickBlock) return;
    auto block = leftClickBlock; // the block may replace itself
    block();
}

int QVMMyBankCardListViewController::numberOfRowsInSection(ui::TableView&, int) {
    // One more than the number of cards for the add row, so an empty list still shows that row.
    return static_cast<int>(bankList.size()) + 1;
}

std::shared_ptr<ui::TableViewCell> QVMMyBankCardListViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    // Any row past the cards, or a negative one, gets the add cell.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(bankList.size()))
        return QVMAddBankCardCell::cellForRowAtIndexPath(indexPath, table);
    auto cell = QVMCardDetailInfoCell::cellForRowAtIndexPath(indexPath, table);
    // A null card entry leaves its dequeued cell as it was.
    if (cell && bankList[static_cast<size_t>(indexPath.row)])
        cell->configWithModel(*bankList[static_cast<size_t>(indexPath.row)], bankLogoBgList);
    return cell;
}

std::optional<double> QVMMyBankCardListViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath& indexPath) {
    // The add row is the row equal to the card count, for example row 2 with two cards.
    return isAddRow(indexPath) ? QVMAddBankCardCell::cellHeight() : QVMCardDetailInfoCell::cellHeight();
}

void QVMMyBankCardListViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    account::clearRowBackground(cell);
}

void QVMMyBankCardListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The base handling runs for every row; only the add row goes on to navigate.
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, indexPath);
    if (!isAddRow(indexPath)) return;
    auto select = std::make_shared<QVMSelectBankCardViewController>();
    // The choice screen gets the configuration already loaded here, which is empty if the second
    // reply has not arrived yet.
    select->bankLogoBgList = bankLogoBgList;
    // Without a navigation controller, nothing is pushed.
    if (auto nav = navigationController()) nav->pushViewController(select, true);
}
