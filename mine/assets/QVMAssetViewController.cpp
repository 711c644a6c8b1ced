/*
 * Runs the assets page. It asks for the summary on every appearance and pull, keeps the answer in
 * assetModel_, and reloads the table so the header and the product rows show it. The header is one
 * of two lazily loaded views chosen by isShow_, and their arrow blocks flip isShow_ and reload. A
 * logged-in row tap records the row's analytics key and opens its page, behind the real-name
 * check. The logout notification clears the summary and drops answers still on their way.
 */
#include "mine/assets/QVMAssetViewController.h"

#include <nlohmann/json.hpp>

#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "mine/assets/QVMAssetDefaultCell.h"
#include "mine/assets/QVMAssetHeaderView.h"
#include "mine/assets/QVMAssetModel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

FND_REGISTER_CLASS(QVMAssetViewController);

const std::vector<QVMAssetViewController::Entry>& QVMAssetViewController::entries() {
    // An entry's index is its row: the row count, the tap handler and the cell's configWithModel
    // all use this index, so a new entry adds a row.
    static const std::vector<Entry> rows = {
        {"zoq_click_zc_fjq", "/m/fjq/mywallet.do"},
        {"zoq_click_zc_smv", "/m/smv/account/smvaccount.do"},
        {"zoq_click_zc_tpk", "/m/tpk/account/account.do"},
        {"zoq_click_zc_jj", "/m/fjq/myfund.do"},
    };
    return rows;
}

void QVMAssetViewController::viewDidLoad() {
    QVMListTableViewController::viewDidLoad();
    setTitle(kTitle);
    // The folded header shows first each time the view loads.
    isShow_ = false;
    hideLeftItemButton();
    // Nor the bar's own back button when the page is pushed.
    navigationItem()->setHidesBackButton(true);
    QVMAssetDefaultCell::registerWithTableView(*tableView);
    showFooter(false);
    showHeader(true);
    // The page is captured weakly so the notification centre's block does not keep it alive;
    // logoutObserver_ holds the registration.
    std::weak_ptr<QVMAssetViewController> weak = std::static_pointer_cast<QVMAssetViewController>(self());
    logoutObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMUser::kLogOutNotification, [weak](const fnd::Notification&) {
            if (auto page = weak.lock()) page->cleanData();
        });
}

void QVMAssetViewController::viewWillAppear(bool animated) {
    QVMListTableViewController::viewWillAppear(animated);
    // Each appearance sends again, and summary_ drops the answer to any earlier send.
    getNetwork();
}

void QVMAssetViewController::refreshData() { getNetwork(); }

void QVMAssetViewController::getNetwork() {
    // The page is held strongly, so it lives until the answer arrives.
    auto page = std::static_pointer_cast<QVMAssetViewController>(self());
    summary_.send([page](const nlohmann::json& reply, bool succeeded) {
        // The pull-to-refresh ends on failure as well as on success.
        page->endRefresh();
        // A failure keeps the last summary and says nothing.
        if (succeeded) page->doWithHomeProductWithResponseData(reply);
    });
}

void QVMAssetViewController::doWithHomeProductWithResponseData(const nlohmann::json& reply) {
    assetModel_ = QVMAssetModel::fromReply(reply);
    tableView->reloadData();
}

void QVMAssetViewController::cleanData() {
    // An answer on its way belongs to the user who has just left.
    summary_.invalidate();
    // After invalidate the pending block never runs, so a pull in progress has to be ended here or
    // it would never end.
    endRefresh();
    // With no model, the header and the cells show every figure as "0.00".
    assetModel_ = nullptr;
    tableView->reloadData();
}

const std::shared_ptr<QVMAssetHeaderView>& QVMAssetViewController::headerView() {
    if (!headerView_) headerView_ = QVMAssetHeaderView::loadFromFile();
    return headerView_;
}

const std::shared_ptr<QVMAssetHeaderHighlightView>& QVMAssetViewController::headerHighlightView() {
    if (!headerHighlightView_) headerHighlightView_ = QVMAssetHeaderHighlightView::loadFromFile();
    return headerHighlightView_;
}

void QVMAssetViewController::setShow(bool show) {
    isShow_ = show;
    tableView->reloadData();
}

int QVMAssetViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(entries().size());
}

std::shared_ptr<ui::TableViewCell> QVMAssetViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& ip) {
    auto cell = QVMAssetDefaultCell::cellForRowAtIndexPath(ip, table);
    // Before any summary arrives, the cell gets a null model for its row.
    if (cell) cell->configWithModel(assetModel_, ip.row);
    return cell;
}

std::optional<double> QVMAssetViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMAssetDefaultCell::cellHeight();
}

std::optional<double> QVMAssetViewController::heightForHeaderInSection(ui::TableView&, int) {
    // The unfolded header is 240 high and the folded one 180.
    return isShow_ ? QVMAssetHeaderHighlightView::cellHeight() : QVMAssetHeaderView::cellHeight();
}

ui::ViewPtr QVMAssetViewController::viewForHeaderInSection(ui::TableView&, int) {
    // The arrow blocks are set again on every call. They hold the page weakly because the page
    // keeps the headers, and a strong capture would form a cycle.
    std::weak_ptr<QVMAssetViewController> weak = std::static_pointer_cast<QVMAssetViewController>(self());
    if (!isShow_) {
        const auto& header = headerView();
        header->arrowDownBlock = [weak] {
            if (auto page = weak.lock()) page->setShow(true);
        };
        header->configWithModel(assetModel_);
        return header;
    }
    const auto& header = headerHighlightView();
    header->arrowUpBlock = [weak] {
        if (auto page = weak.lock()) page->setShow(false);
    };
    header->configWithModel(assetModel_);
    return header;
}

void QVMAssetViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    const auto& rows = entries();
    // A row outside the entry list is ignored.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
    const Entry& entry = rows[static_cast<size_t>(ip.row)];
    if (!QVMUser::sharedUser()->isLogin()) {
        // After the login the user taps the row again.
        std::weak_ptr<QVMAssetViewController> weak = std::static_pointer_cast<QVMAssetViewController>(self());
        // The block dismisses whatever the page presented for the login.
        showLoginViewController([weak] {
            if (auto page = weak.lock()) page->dismissViewControllerAnimated(true);
        });
        return;
    }
    // Only a tap by a logged-in user is recorded, and it is recorded before the certification
    // check.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(entry.event));
    openCertified(entry.path);
}

void QVMAssetViewController::openCertified(const std::string& path) {
    // A certified user goes straight to the page.
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        pushToH5(path);
        return;
    }
    std::weak_ptr<QVMAssetViewController> weak = std::static_pointer_cast<QVMAssetViewController>(self());
    showUserCertDoWithPush(
        [weak, path] {
            // Over the real-name screen, which stays.
            if (auto page = weak.lock()) page->pushToH5(path);
        },
        [weak] {
            auto page = weak.lock();
            if (!page) return;
            // The second block pops the navigation controller's top screen, if the page still has
            // a navigation controller.
            if (auto nav = page->navigationController()) nav->popViewControllerAnimated(true);
        });
}
