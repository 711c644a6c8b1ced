#include "products/wealth/QVMQueryViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Window.h"
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"

FND_REGISTER_CLASS(QVMQueryViewController);

namespace {

constexpr double kNavigationBarsHeight = 64;
constexpr double kTabBarHeight = 49;
constexpr float kNoSpacing = 0.01f;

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
constexpr int kMenuCount = 3;

// Process-wide, so a new list after a relaunch of the tab root loads without the indicator.
struct FirstLoadCounter {
    int64_t count = 0;
};

void record(const std::string& key) { HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(key); }

QVMQueryViewController::Text filterSelect(int menu, int row) {
    const auto& items = kMenus[menu];
    if (row < 0 || size_t(row) >= items.size()) return std::nullopt;
    record(items[size_t(row)].event);
    if (!items[size_t(row)].code) return std::nullopt;
    return std::string(items[size_t(row)].code);
}

const nlohmann::json& nullJSON() {
    static const nlohmann::json none;
    return none;
}

} // namespace

std::shared_ptr<QVMQueryViewController> QVMQueryViewController::create() {
    return std::make_shared<QVMQueryViewController>();
}

QVMQueryViewController::~QVMQueryViewController() { stopTimer(); }

std::weak_ptr<QVMQueryViewController> QVMQueryViewController::weakList() {
    return std::static_pointer_cast<QVMQueryViewController>(self());
}

int64_t QVMQueryViewController::firstLoadCount() { return fnd::shared<FirstLoadCounter>()->count; }

const nlohmann::json& QVMQueryViewController::data() const { return data_ ? *data_ : nullJSON(); }

// --- views

const std::shared_ptr<QVMDropDownView>& QVMQueryViewController::dropDownView() {
    if (!dropDownView_) {
        const double width = isViewLoaded() ? view()->bounds().width() : gfx::Screen::main()->size().width;
        dropDownView_ = QVMDropDownView::initWithFrame(ui::Rect(0, 0, width, kFilterBarHeight));
        auto me = std::static_pointer_cast<QVMQueryViewController>(self());
        dropDownView_->setDelegate(std::static_pointer_cast<QVMDropDownViewDelegate>(me));
        dropDownView_->setDatasource(std::static_pointer_cast<QVMDropDownViewDataSource>(me));
    }
    return dropDownView_;
}

const std::vector<QVMQueryViewController::TitlePair>& QVMQueryViewController::topViewTitleArray() {
    if (topViewTitleArray_.empty())
        topViewTitleArray_ = {{"产品类型", "flowStatus"}, {"投资期限", "termType"}, {"年化收益", "priceType"}};
    return topViewTitleArray_;
}

const std::vector<std::vector<QVMQueryViewController::TitlePair>>& QVMQueryViewController::topViewInfoArray() {
    if (topViewInfoArray_.empty()) {
        for (const auto& menu : kMenus) {
            std::vector<TitlePair> items;
            for (const auto& item : menu) items.emplace_back(item.title, std::to_string(items.size()));
            topViewInfoArray_.push_back(std::move(items));
        }
    }
    return topViewInfoArray_;
}

const std::shared_ptr<ui::TableView>& QVMQueryViewController::myTableView() {
    if (!myTableView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        myTableView_ = ui::TableView::create(
            ui::Rect(0, kFilterBarHeight, screen.width,
                     screen.height - kNavigationBarsHeight - kTabBarHeight - kFilterBarHeight),
            ui::TableViewStyle::Grouped);
        myTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        myTableView_->setBackgroundColor(ext::defaultColor());
        myTableView_->setShowsVerticalScrollIndicator(false);
        auto me = std::static_pointer_cast<QVMQueryViewController>(self());
        myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        myTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    }
    return myTableView_;
}

void QVMQueryViewController::installFooter() {
    auto weak = weakList();
    myTableView()->setRefreshFooter(ui::RefreshFooter::create(
        [weak] {
            if (auto list = weak.lock()) list->loadMoreData();
        },
        ui::RefreshFooterStyle::Back));
}

// --- life cycle

void QVMQueryViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    myTableView()->setShowsVerticalScrollIndicator(false);
    tpkCurrentPage = 1;
    tpkLastPage = 0;
    cplx = tzqx = nhsy = std::nullopt;
    tpkDataArray.clear();
    view()->addSubview(dropDownView());
    view()->addSubview(myTableView());
    auto weak = weakList();
    myTableView()->setRefreshHeader(ui::RefreshHeader::create([weak] {
        if (auto list = weak.lock()) list->refreshData();
    }));
    installFooter();
    QVMFinanceCell::registerWithTableView(*myTableView());
    for (int section = 0; section < kMenuCount; ++section) dropDownView()->selectRowAtIndexPath({section, 0});
}

void QVMQueryViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (firstLoadCount() >= 1) refreshData();
}

void QVMQueryViewController::viewDidAppear(bool animated) {
    QVMBaseViewController::viewDidAppear(animated);
    auto weak = weakList();
    if (!timer_) {
        timer_ = fnd::Timer::create(kTickInterval, true, [weak](fnd::Timer&) {
            if (auto list = weak.lock()) list->timeAction();
        });
        fnd::RunLoop::main().addTimer(timer_, fnd::RunLoopMode::Common);
    }
    timer_->fire();
    auto counter = fnd::shared<FirstLoadCounter>();
    if (isViewLoaded() && view()->window() && counter->count == 0) {
        counter->count = 1;
        fnd::MainQueue::async([weak] {
            if (auto list = weak.lock()) list->showWaitingWithText(std::nullopt);
        });
        refreshMyTableViewList();
    }
}

void QVMQueryViewController::viewDidDisappear(bool animated) {
    QVMBaseViewController::viewDidDisappear(animated);
    stopTimer();
}

void QVMQueryViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// --- list mechanics

void QVMQueryViewController::resetOriginState() {
    for (int section = 0; section < kMenuCount; ++section) dropDownView()->selectRowAtIndexPath({section, 0});
    cleanPageData();
    cplx = tzqx = nhsy = std::nullopt;
    refreshMyTableViewList();
}

void QVMQueryViewController::closeMenu() { dropDownView()->closeMenuView(); }

void QVMQueryViewController::refreshData() {
    cleanPageData();
    refreshMyTableViewList();
}

void QVMQueryViewController::loadMoreData() {
    tpkLastPage = tpkCurrentPage;
    ++tpkCurrentPage;
    refreshMyTableViewList();
}

void QVMQueryViewController::cleanPageData() {
    tpkCurrentPage = 1;
    tpkLastPage = 0;
}

void QVMQueryViewController::endRefresh() {
    if (!myTableView_) return;
    if (auto header = myTableView_->refreshHeader()) header->endRefreshing();
    if (auto footer = myTableView_->refreshFooter()) footer->endRefreshing();
}

void QVMQueryViewController::refreshMyTableViewList() { requestTPKQueryList(); }

void QVMQueryViewController::requestTPKQueryList() {
    const uint64_t generation = ++requestGeneration_;
    auto weak = weakList();
    QVMFinanceHandler::financeTPKQueryListCplx(
        cplx, tzqx, nhsy, tpkCurrentPage, kPageSize,
        [weak, generation](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            auto list = weak.lock();
            // A later request's reply is the one that counts.
            if (!list || generation != list->requestGeneration_) return;
            list->dismissWait();
            if (error) {
                // The controls stop too, or the next pull could not start.
                list->endRefresh();
                list->showLoadingStateView(LoadingStateNetworkError, list->myTableView()->frame(), [weak] {
                    auto list = weak.lock();
                    if (!list) return;
                    list->cleanPageData();
                    list->refreshMyTableViewList();
                });
                return;
            }
            list->removeLoadingStateView();
            list->doWithTPKResponseData(reply);
        });
}

void QVMQueryViewController::doWithTPKResponseData(const nlohmann::json& reply) {
    // A refused page changes nothing, but the pull controls stop so the next pull can start.
    if (fnd::jsonInteger(reply, "retcode") != 0) {
        endRefresh();
        return;
    }
    const nlohmann::json* replyData = reply.is_object() ? fnd::jsonObject(reply, "data") : nullptr;
    data_ = std::make_shared<const nlohmann::json>(replyData ? *replyData : nlohmann::json());
    endRefresh();
    myTableView()->setRefreshFooter(nullptr);
    // The footer only while more pages follow.
    if (tpkCurrentPage < fnd::jsonInteger(*data_, "totalpage")) installFooter();
    const nlohmann::json* page = fnd::jsonArray(*data_, "list");
    auto products = QVMQueryModel::arrayFromJSON(page ? *page : nlohmann::json());
    if (isClearData() || !canLoadMore()) tpkDataArray.clear();
    tpkDataArray.insert(tpkDataArray.end(), products.begin(), products.end());
    if (tpkDataArray.empty())
        showLoadingStateView(LoadingStateNoData, myTableView()->frame(), nullptr);
    else
        removeLoadingStateView();
    myTableView()->reloadData();
}

void QVMQueryViewController::refreshCurrentView() {
    dropDownView()->reloadAllComponents();
    cleanPageData();
}

void QVMQueryViewController::timeAction() {
    if (!myTableView_ || tpkDataArray.empty()) return;
    // Only the rows on screen have cells, so only they count down.
    for (const auto& indexPath : myTableView_->indexPathsForVisibleRows()) {
        if (indexPath.row != 0) continue;
        auto cell = std::dynamic_pointer_cast<QVMFinanceCell>(myTableView_->cellForRowAtIndexPath(indexPath));
        auto product = productAt(indexPath.section);
        if (cell && product) cell->changeTimeWith(product);
    }
}

std::shared_ptr<QVMQueryModel> QVMQueryViewController::productAt(int section) const {
    if (section < 0 || size_t(section) >= tpkDataArray.size()) return nullptr;
    return tpkDataArray[size_t(section)];
}

// --- buy and detail

void QVMQueryViewController::buyProduct(const std::shared_ptr<QVMQueryModel>& product) {
    record(kBuyEvent);
    if (!QVMUser::sharedUser()->isLogin()) {
        auto weak = weakList();
        showLoginViewController([weak, product] {
            auto list = weak.lock();
            if (!list) return;
            list->dismissViewControllerAnimated(true);
            list->showUserCerticate(product);
        });
        return;
    }
    showUserCerticate(product);
}

void QVMQueryViewController::showUserCerticate(const std::shared_ptr<QVMQueryModel>& product) {
    if (!product) return;
    const std::string encryptId = product->queryId;
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        goH5Pay(encryptId);
        return;
    }
    auto weak = weakList();
    showUserCertDoWithPush(
        [weak, encryptId] {
            if (auto list = weak.lock()) list->goH5Pay(encryptId);
        },
        [weak] {
            auto list = weak.lock();
            if (!list) return;
            if (auto nav = list->navigationController()) nav->popViewControllerAnimated(true);
        });
}

namespace {
// The encrypted id as a query value: "+", "/", "=" and "&" reach the page as they are.
std::string productPage(const char* path, const std::string& encryptId) {
    return QVMConfig::apiBase() + path + "?encryptId=" + ext::urlEncode(encryptId);
}

void pushPage(const std::shared_ptr<ui::NavigationController>& nav, const std::string& url) {
    if (!nav) return;
    auto page = QVMBaseWebViewController::initWithString(url);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
} // namespace

void QVMQueryViewController::goH5Pay(const std::string& encryptId) {
    pushPage(navigationController(), productPage(kPayPath, encryptId));
}

void QVMQueryViewController::didCellSelectWithModel(const std::shared_ptr<QVMQueryModel>& product) {
    if (!product) return;
    pushPage(navigationController(), productPage(kDetailPath, product->queryId));
}

// --- filters

QVMQueryViewController::Text QVMQueryViewController::tpkFilterFirstListSelect(int row) { return filterSelect(0, row); }
QVMQueryViewController::Text QVMQueryViewController::tpkFilterSecondListSelect(int row) { return filterSelect(1, row); }
QVMQueryViewController::Text QVMQueryViewController::tpkFilterThirdListSelect(int row) { return filterSelect(2, row); }

int QVMQueryViewController::numberOfSections(QVMDropDownView&) { return int(topViewTitleArray().size()); }

int QVMQueryViewController::numberOfRowsInSection(QVMDropDownView&, int section) {
    const auto& menus = topViewInfoArray();
    if (section < 0 || size_t(section) >= menus.size()) return 0;
    return int(menus[size_t(section)].size());
}

QVMDropDownItemPtr QVMQueryViewController::itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) {
    const auto& menus = topViewInfoArray();
    if (indexPath.section < 0 || size_t(indexPath.section) >= menus.size()) return nullptr;
    const auto& items = menus[size_t(indexPath.section)];
    if (indexPath.row < 0 || size_t(indexPath.row) >= items.size()) return nullptr;
    return QVMDropDownItem::initWithTitle(items[size_t(indexPath.row)].first);
}

std::optional<std::string> QVMQueryViewController::titleForSection(QVMDropDownView&, int section) {
    const auto& titles = topViewTitleArray();
    if (section < 0 || size_t(section) >= titles.size()) return std::nullopt;
    return titles[size_t(section)].first;
}

void QVMQueryViewController::didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0: cplx = tpkFilterFirstListSelect(indexPath.row); break;
    case 1: tzqx = tpkFilterSecondListSelect(indexPath.row); break;
    case 2: nhsy = tpkFilterThirdListSelect(indexPath.row); break;
    default: break;
    }
    tpkDataArray.clear();
    cleanPageData();
    myTableView()->reloadData();
    refreshMyTableViewList();
}

// --- table

int QVMQueryViewController::numberOfSections(ui::TableView&) { return int(tpkDataArray.size()); }

int QVMQueryViewController::numberOfRowsInSection(ui::TableView&, int) { return 1; }

std::shared_ptr<ui::TableViewCell> QVMQueryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 const ui::IndexPath& indexPath) {
    auto cell = QVMFinanceCell::cellForRowAtIndexPath(indexPath, table);
    if (!cell) return nullptr;
    auto product = productAt(indexPath.section);
    cell->configWithModel(product);
    auto weak = weakList();
    cell->buyButtonBlock = [weak, product] {
        if (auto list = weak.lock()) list->buyProduct(product);
    };
    return cell;
}

std::optional<double> QVMQueryViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMFinanceCell::cellHeight();
}

std::optional<double> QVMQueryViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::optional<double> QVMQueryViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

ui::ViewPtr QVMQueryViewController::viewForHeaderInSection(ui::TableView&, int) {
    return viewForHeaderFooterDefautlViewWithHeight(kSectionHeaderHeight);
}

void QVMQueryViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    record(kDetailEvent);
    didCellSelectWithModel(productAt(indexPath.section));
    table.deselectRowAtIndexPath(indexPath, false);
}
