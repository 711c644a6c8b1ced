/*
 * Lists the notices held in the local store. It rereads them on load, on each appearance and after
 * marking, and the right bar item marks every listed notice read. Row heights come from one sizing
 * cell kept in sizingCell_ and filled with each notice, while the table's own cells are dequeued
 * apart from it. A tap marks its notice read, then opens its link or rereads the list when there
 * is none.
 */
#include "mine/messages/QVMMessageViewController.h"

#include "core/services/HTObservePointRecoder.h"
#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "mine/messages/QVMMessageCell.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/advert/ZOQADImageModel.h"
#include "shell/widgets/LoadingStateView.h"

FND_REGISTER_CLASS(QVMMessageViewController);

const std::shared_ptr<ui::BarButtonItem>& QVMMessageViewController::rightItem() {
    // The item is built once and then reused.
    if (rightItem_) return rightItem_;
    // The screen is captured weakly because the screen keeps the item, and a strong capture would
    // form a cycle.
    std::weak_ptr<QVMMessageViewController> weak = std::static_pointer_cast<QVMMessageViewController>(self());
    rightItem_ = ui::BarButtonItem::initWithTitle(kAllReadTitle, ui::BarButtonItemStyle::Plain, self(), "allRead",
                                                  [weak](ui::BarButtonItem&) {
                                                      if (auto screen = weak.lock()) screen->allRead();
                                                  });
    rightItem_->setTitleFont(gfx::Font::boldSystemFont(15), ui::ControlStateNormal);
    return rightItem_;
}

void QVMMessageViewController::viewDidLoad() {
    QVMListTableViewController::viewDidLoad();
    setTitle(kTitle);
    showHeader(false);
    showFooter(false);
    showBottomLine();
    QVMMessageCell::registerWithTableView(*tableView);
    getLocalNoticeList();
    navigationItem()->setRightBarButtonItem(rightItem());
}

void QVMMessageViewController::viewWillAppear(bool animated) {
    QVMListTableViewController::viewWillAppear(animated);
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kListEvent));
    getLocalNoticeList();
}

void QVMMessageViewController::getLocalNoticeList() {
    // The stored notices replace dataArray; the row methods treat a null list like an empty one.
    dataArray = QVMSqliteManager::sharedManager()->getLocalAds();
    tableView->reloadData();
}

void QVMMessageViewController::allRead() {
    auto store = QVMSqliteManager::sharedManager();
    // The count is read again at each step.
    for (size_t i = 0; dataArray && i < dataArray->size(); ++i)
        if ((*dataArray)[i]) store->readAdsWithModel(*(*dataArray)[i]);
    // Null entries are skipped, and rereading afterwards switches every title to the read colour.
    getLocalNoticeList();
}

std::shared_ptr<QVMNoticeModel> QVMMessageViewController::noticeAt(const ui::IndexPath& indexPath) const {
    // Returns nullptr when there is no list or the row falls outside it.
    if (!dataArray || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray->size()) return nullptr;
    return (*dataArray)[static_cast<size_t>(indexPath.row)];
}

int QVMMessageViewController::numberOfRowsInSection(ui::TableView& table, int) {
    if (!dataArray || dataArray->empty()) {
        // The no-data view covers the table's frame while the list is missing or empty, and it is
        // removed once there are rows.
        showLoadingStateView(LoadingStateNoData, table.frame(), nullptr);
        return 0;
    }
    removeLoadingStateView();
    return static_cast<int>(dataArray->size());
}

std::optional<double> QVMMessageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
    auto notice = noticeAt(ip);
    // A row without a notice gets zero height.
    if (!notice) return 0.0;
    // The sizing cell is loaded once from the cell's interface file and reused for every row's
    // height.
    if (!sizingCell_) sizingCell_ = ui::InterfaceFile::loadView<QVMMessageCell>(QVMMessageCell::classInfo().name());
    return sizingCell_ ? sizingCell_->cellHeightWithModel(*notice) : 0.0;
}

std::shared_ptr<ui::TableViewCell> QVMMessageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& ip) {
    auto cell = QVMMessageCell::cellForRowAtIndexPath(ip, table);
    if (auto notice = noticeAt(ip); cell && notice) cell->configWithModel(*notice);
    return cell;
}

void QVMMessageViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    if (auto notice = noticeAt(ip)) {
        QVMSqliteManager::sharedManager()->readAdsWithModel(*notice);
        // ZOQADImageModel::isNone decides whether the url is opened.
        if (!ZOQADImageModel::isNone(notice->url))
            webViewWithContentUrl(notice->url);
        else
            viewWillAppear(true);
    }
    // The row is deselected whether or not a notice was found.
    table.deselectRowAtIndexPath(ip, true);
}
