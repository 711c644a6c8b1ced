/*
 * Adds pull-down refresh and pull-up load-more controls to the base table, both on when the view
 * loads, and routes them to the refreshData and loadMoreData hooks. showHeader and showFooter do
 * nothing before viewDidLoad has made the table.
 */
#include "shell/base/QVMListTableViewController.h"

#include "platform/ui/RefreshControl.h"

FND_REGISTER_CLASS(QVMListTableViewController);

void QVMListTableViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    // Runs after the base so that tableView exists.
    comminInit();
}

void QVMListTableViewController::comminInit() {
    showHeader(true);
    showFooter(true);
    tableView->setShowsVerticalScrollIndicator(false);
}

void QVMListTableViewController::showHeader(bool show) {
    if (!tableView) return;
    if (!show) {
        if (tableView->refreshHeader()) tableView->setRefreshHeader(nullptr);
        return;
    }
    // An existing header is kept, so repeated calls add no second one.
    if (tableView->refreshHeader()) return;
    auto weak = std::weak_ptr<QVMListTableViewController>(
        std::static_pointer_cast<QVMListTableViewController>(self()));
    // The control holds the screen weakly, since the screen owns the table that owns the control.
    tableView->setRefreshHeader(ui::RefreshHeader::create([weak] {
        if (auto screen = weak.lock()) screen->refreshData();
    }));
}

void QVMListTableViewController::showFooter(bool show) {
    if (!tableView) return;
    if (!show) {
        if (tableView->refreshFooter()) tableView->setRefreshFooter(nullptr);
        return;
    }
    if (tableView->refreshFooter()) return;
    auto weak = std::weak_ptr<QVMListTableViewController>(
        std::static_pointer_cast<QVMListTableViewController>(self()));
    tableView->setRefreshFooter(ui::RefreshFooter::create(
        [weak] {
            if (auto screen = weak.lock()) screen->loadMoreData();
        },
        ui::RefreshFooterStyle::Back));
}

void QVMListTableViewController::endRefresh() {
    if (!tableView) return;
    if (auto header = tableView->refreshHeader()) header->endRefreshing();
    // Both are ended, whichever one is running.
    if (auto footer = tableView->refreshFooter()) footer->endRefreshing();
}
