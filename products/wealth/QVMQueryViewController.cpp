/*
 * Drives the fixed-term product list: the three menus map rows to the codes cplx, tzqx and nhsy,
 * requests send them with tpkCurrentPage, and replies fill tpkDataArray with one product per
 * section. A repeating one-second timer runs while the list is shown, updating the countdown of
 * each visible product's first row; it is created on appearance and stopped on disappearance and
 * destruction. The first appearance in the process, with the view in a window, starts the first
 * load. Buying chains login, real-name certification and the H5 pay page, passing on the product's
 * encrypted id.
 */
#include "products/wealth/QVMQueryViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"
#include "products/wealth/QVMFinanceHandler.h"

FND_REGISTER_CLASS(QVMQueryViewController);

namespace {

struct MenuItem {
    const char* title;
    const char* code;   // null: "全部", no filter
    const char* event;
};

// Codes and keys exactly as the service and the analytics expect them.
const std::vector<MenuItem> kMenus[] = {
    {{"全部", nullptr, "zoq_click_cplx_qb"},
     {"金融企业类", "jryzqy", "zoq_click_cplx_qiye"},
     {"信贷机构类", "jxxdjgl", "zoq_click_cplx_xdjg"},
     {"银行保险类", "yhbxl", "zoq_click_cplx_yhbx"}},
    {{"全部", nullptr, "zoq_click_tzqx_qb"},
     {"90天以下", "first", "zoq_click_tzqx_lt90"},
     {"90-180天", "second", "zoq_click_tzqx_lt180"},
     {"180-365天", "three", "zoq_click_tzqx_lt365"},
     {"365天以上", "four", "zoq_click_tzqx_>365"}},
    {{"全部", nullptr, "zoq_click_nhsy_qb"},
     {"6%以下", "first", "zoq_click_nhsy_lt6%"},
     {"6-8%", "second", "zoq_click_nhsylt8%"},
     {"8-10%", "three", "zoq_click_nhsylt10%"},
     {"10%以上", "four", "zoq_click_nhsy>10%"}},
};

// Process-wide, so a new list after a relaunch of the tab root loads without the indicator.
struct FirstLoadCounter {
    // 0 until some list's first load starts, then 1 for the rest of the process.
    int64_t count = 0;
};

// menu must be 0, 1 or 2, as it is not checked. For example menu 1, row 2 records
// zoq_click_tzqx_lt180 and answers "second"; row 0 records its key but answers none.
QVMQueryViewController::Text filterSelect(int menu, int row) {
    const auto& items = kMenus[menu];
    if (row < 0 || size_t(row) >= items.size()) return std::nullopt;
    HTObservePointRecoder::recorderStatusWithKey(items[size_t(row)].event);
    if (!items[size_t(row)].code) return std::nullopt;
    return std::string(items[size_t(row)].code);
}

} // namespace

std::shared_ptr<QVMQueryViewController> QVMQueryViewController::create() {
    return std::make_shared<QVMQueryViewController>();
}

// Stopping here as well means a list destroyed while shown leaves no scheduled timer behind.
QVMQueryViewController::~QVMQueryViewController() { stopTimer(); }

std::weak_ptr<QVMQueryViewController> QVMQueryViewController::weakList() {
    return std::static_pointer_cast<QVMQueryViewController>(self());
}

int64_t QVMQueryViewController::firstLoadCount() { return fnd::shared<FirstLoadCounter>()->count; }

// --- menus

std::vector<std::string> QVMQueryViewController::menuTitles() const { return {"产品类型", "投资期限", "年化收益"}; }

std::vector<std::vector<QVMQueryViewController::TitlePair>> QVMQueryViewController::menuItems() const {
    return {titlesOf(kMenus[0]), titlesOf(kMenus[1]), titlesOf(kMenus[2])};
}

// --- life cycle

void QVMQueryViewController::viewDidLoad() {
    QVMWealthListViewController::viewDidLoad();
    // Every menu starts on its 全部 row.
    selectFirstRows();
}

void QVMQueryViewController::registerCells(ui::TableView& table) { QVMFinanceCell::registerWithTableView(table); }

void QVMQueryViewController::viewDidAppear(bool animated) {
    QVMWealthListViewController::viewDidAppear(animated);
    auto weak = weakList();
    // One timer per span on screen: stopTimer resets timer_, so the next appearance makes a new
    // one.
    if (!timer_) {
        // The block holds the list weakly, so a scheduled timer does not keep the list alive.
        timer_ = fnd::Timer::create(kTickInterval, true, [weak](fnd::Timer&) {
            if (auto list = weak.lock()) list->timeAction();
        });
        fnd::RunLoop::main().addTimer(timer_, fnd::RunLoopMode::Common);
    }
    // Fired at once so countdowns are current on appearance without waiting a full tick.
    timer_->fire();
    auto counter = fnd::shared<FirstLoadCounter>();
    // Loads only when the view is in a window and no first load has happened in the process yet.
    if (isViewLoaded() && view()->window() && counter->count == 0) {
        counter->count = 1;
        loadFirstPage();
    }
}

void QVMQueryViewController::viewDidDisappear(bool animated) {
    QVMWealthListViewController::viewDidDisappear(animated);
    stopTimer();
}

void QVMQueryViewController::stopTimer() {
    // Invalidation unschedules the timer; the reset lets viewDidAppear see that a new one is
    // needed.
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// --- list mechanics

void QVMQueryViewController::resetOriginState() {
    resetFilters();
    selectFirstRows();
    cleanPageData();
    refreshMyTableViewList();
}

void QVMQueryViewController::refreshMyTableViewList() { requestTPKQueryList(); }

void QVMQueryViewController::requestTPKQueryList() {
    requestPage([this](QVMResponseBlock done) {
        // The lambda captures this and reads the codes and tpkCurrentPage when requestPage runs
        // it.
        QVMFinanceHandler::financeTPKQueryListCplx(cplx, tzqx, nhsy, tpkCurrentPage, kPageSize, std::move(done));
    });
}

void QVMQueryViewController::doWithTPKResponseData(const nlohmann::json& reply) {
    applyPageReply(reply, [this](const nlohmann::json& page, bool replace) {
        auto products = QVMQueryModel::arrayFromJSON(page);
        // On replace the earlier pages are dropped before the new products go in.
        if (replace) tpkDataArray.clear();
        tpkDataArray.insert(tpkDataArray.end(), products.begin(), products.end());
    });
}

void QVMQueryViewController::timeAction() {
    // With no table or no products there is nothing to tick.
    if (!myTableView_ || tpkDataArray.empty()) return;
    // Only the rows on screen have cells, so only they count down.
    for (const auto& indexPath : myTableView_->indexPathsForVisibleRows()) {
        // Each product's countdown cell is row 0 of its section; other rows are skipped.
        if (indexPath.row != 0) continue;
        // A visible cell of another type fails the cast and is left alone.
        auto cell = std::dynamic_pointer_cast<QVMFinanceCell>(myTableView_->cellForRowAtIndexPath(indexPath));
        auto product = productAt(indexPath.section);
        if (cell && product) cell->changeTimeWith(product);
    }
}

std::shared_ptr<QVMQueryModel> QVMQueryViewController::productAt(int section) const {
    // Sections index products, one per section; a negative or past-end section gives null.
    if (section < 0 || size_t(section) >= tpkDataArray.size()) return nullptr;
    return tpkDataArray[size_t(section)];
}

// --- buy and detail

void QVMQueryViewController::buyProduct(const std::shared_ptr<QVMQueryModel>& product) {
    // Recorded before login, so taps that stop at login still count.
    HTObservePointRecoder::recorderStatusWithKey(kBuyEvent);
    auto weak = weakList();
    // Each step locks the weak list again; if the list is gone the chain stops without effect.
    buyAfterLogin([weak, product] {
        if (auto list = weak.lock()) list->showUserCerticate(product);
    });
}

void QVMQueryViewController::showUserCerticate(const std::shared_ptr<QVMQueryModel>& product) {
    if (!product) return;
    auto weak = weakList();
    // Only the encrypted id is captured, so the pay page gets the id the chain started with, not
    // the whole model.
    payAfterCertification([weak, encryptId = product->queryId] {
        if (auto list = weak.lock()) list->goH5Pay(encryptId);
    });
}

namespace {
// The encrypted id as a query value: "+", "/", "=" and "&" reach the page as they are.
std::string productPage(const char* path, const std::string& encryptId) {
    return QVMConfig::apiBase() + path + "?encryptId=" + ext::urlEncode(encryptId);
}
} // namespace

// Static, so other screens can open the same page without a list.
std::string QVMQueryViewController::detailURL(const std::string& encryptId) {
    return productPage(kDetailPath, encryptId);
}

void QVMQueryViewController::goH5Pay(const std::string& encryptId) {
    pushWebPage(productPage(kPayPath, encryptId));
}

void QVMQueryViewController::didCellSelectWithModel(const std::shared_ptr<QVMQueryModel>& product) {
    // A null product opens nothing.
    if (!product) return;
    pushWebPage(detailURL(product->queryId));
}

// --- filters

QVMQueryViewController::Text QVMQueryViewController::tpkFilterFirstListSelect(int row) { return filterSelect(0, row); }
// Menus 0, 1 and 2 are kind, term and rate, in kMenus order.
QVMQueryViewController::Text QVMQueryViewController::tpkFilterSecondListSelect(int row) { return filterSelect(1, row); }
QVMQueryViewController::Text QVMQueryViewController::tpkFilterThirdListSelect(int row) { return filterSelect(2, row); }

void QVMQueryViewController::didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0: cplx = tpkFilterFirstListSelect(indexPath.row); break;
    case 1: tzqx = tpkFilterSecondListSelect(indexPath.row); break;
    case 2: nhsy = tpkFilterThirdListSelect(indexPath.row); break;
    default: break;
    }
    // Each pick reloads with all three codes, the two unchanged ones included.
    reloadForFilters();
}

// --- table

std::shared_ptr<ui::TableViewCell> QVMQueryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = QVMFinanceCell::cellForRowAtIndexPath(indexPath, table);
    if (!cell) return nullptr;
    auto product = productAt(indexPath.section);
    cell->configWithModel(product);
    auto weak = weakList();
    // The list is held weakly and the product strongly, so a tap after the list is gone does
    // nothing, and the tap buys the product this cell was configured with.
    cell->buyButtonBlock = [weak, product] {
        if (auto list = weak.lock()) list->buyProduct(product);
    };
    return cell;
}

std::optional<double> QVMQueryViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row has QVMFinanceCell's fixed height.
    return QVMFinanceCell::cellHeight();
}

void QVMQueryViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Recorded even when the section has no product.
    HTObservePointRecoder::recorderStatusWithKey(kDetailEvent);
    didCellSelectWithModel(productAt(indexPath.section));
    // Deselected without animation after the detail page is pushed.
    table.deselectRowAtIndexPath(indexPath, false);
}
