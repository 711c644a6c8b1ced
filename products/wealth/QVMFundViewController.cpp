#include "products/wealth/QVMFundViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMFundCell.h"
#include "products/wealth/QVMFundPages.h"
#include "shell/widgets/LoadingStateView.h"

FND_REGISTER_CLASS(QVMFundViewController);

namespace {

constexpr double kNavigationBarsHeight = 64;
constexpr double kTabBarHeight = 49;
constexpr float kNoSpacing = 0.01f;
constexpr int kMenuCount = 3;
constexpr int64_t kNone = -1;

struct TypeItem {
    const char* title;
    int64_t fundtype;  // -1: not sent
    bool special;      // the yield sort menu
    const char* producttype;
    const char* event;
};
const TypeItem kTypes[] = {
    {"全部", kNone, false, "1", "zoq_click_jjlx_qb"},    {"股票型", 0, false, "1", "zoq_click_jjlx_gpx"},
    {"混合型", 3, false, "1", "zoq_click_jjlx_hhx"},     {"指数型", 5, false, "1", "zoq_click_jjlx_zsx"},
    {"债券型", 1, false, "1", "zoq_click_jjlx_zqx"},     {"货币型", 2, true, "1", "zoq_click_jjlx_hbx"},
    {"保本型", 7, false, "1", "zoq_click_jjlx_bbx"},     {"理财型", kNone, true, "2", "zoq_click_jjlx_lcx"},
    {"QDII", 6, false, "1", "zoq_click_jjlx_qdii"},     {"ETF联接", 8, false, "1", "zoq_click_jjlx_etf"},
};

struct MenuItem {
    const char* title;
    const char* value;  // null: none
    const char* event;
};
const MenuItem kOrdinarySorts[] = {
    {"今年以来", "thisyearrate", "zoq_click_jj_ltthisy"}, {"近1年", "yearrate1", "zoq_click_jj_lt1y"},
    {"近3月", "quartzrate1", "zoq_click_jj_lt3m"},       {"近1月", "monthrate1", "zoq_click_jj_lt1m"},
    {"近1周", "weekrate1", "zoq_click_jj_lt1w"},
};
const MenuItem kSpecialSorts[] = {
    {"七日年化", "day7profitrate", "zoq_click_jj_qrnh"},
    {"万份收益", "profitrate", "zoq_click_jj_wfsy"},
};
const MenuItem kRisks[] = {
    {"全部", nullptr, "zoq_click_tzfx_qb"},
    {"高风险", "H", "zoq_click_tzfx_gfx"},
    {"中风险", "M", "zoq_click_tzfx_zfx"},
    {"低风险", "L", "zoq_click_tzfx_dfx"},
};
const char* const kSectionKeys[] = {"flowStatus", "termType", "priceType"};

// Process-wide and apart from the fixed-term list's.
struct FundFirstLoadCounter {
    int64_t count = 0;
};

void record(const std::string& key) { HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(key); }

template <typename Items>
std::vector<QVMFundViewController::TitlePair> titles(const Items& items) {
    std::vector<QVMFundViewController::TitlePair> out;
    for (const auto& item : items) out.emplace_back(item.title, std::to_string(out.size()));
    return out;
}

const nlohmann::json& nullJSON() {
    static const nlohmann::json none;
    return none;
}

} // namespace

std::shared_ptr<QVMFundViewController> QVMFundViewController::create() {
    return std::make_shared<QVMFundViewController>();
}

std::weak_ptr<QVMFundViewController> QVMFundViewController::weakList() {
    return std::static_pointer_cast<QVMFundViewController>(self());
}

int64_t QVMFundViewController::firstLoadCount() { return fnd::shared<FundFirstLoadCounter>()->count; }

const nlohmann::json& QVMFundViewController::data() const { return data_ ? *data_ : nullJSON(); }

// --- views

const std::shared_ptr<QVMDropDownView>& QVMFundViewController::dropDownView() {
    if (!dropDownView_) {
        const double width = isViewLoaded() ? view()->bounds().width() : gfx::Screen::main()->size().width;
        dropDownView_ = QVMDropDownView::initWithFrame(ui::Rect(0, 0, width, kFilterBarHeight));
    }
    return dropDownView_;
}

const std::vector<QVMFundViewController::TitlePair>& QVMFundViewController::topViewTitleArray() {
    if (topViewTitleArray_.empty())
        topViewTitleArray_ = {{"基金类型", kSectionKeys[0]}, {"基金收益", kSectionKeys[1]}, {"投资风险", kSectionKeys[2]}};
    return topViewTitleArray_;
}

const std::vector<std::vector<QVMFundViewController::TitlePair>>& QVMFundViewController::topViewInfoArray() {
    if (topViewInfoArray_.empty()) topViewInfoArray_ = {titles(kTypes), titles(kOrdinarySorts), titles(kRisks)};
    return topViewInfoArray_;
}

std::vector<std::vector<QVMFundViewController::TitlePair>> QVMFundViewController::topViewTwoSpecialArray() const {
    return {titles(kTypes), titles(kSpecialSorts), titles(kRisks)};
}

const std::vector<std::vector<QVMFundViewController::TitlePair>>& QVMFundViewController::menusInForce() {
    if (!isSpecialList) return topViewInfoArray();
    specialMenus_ = topViewTwoSpecialArray();
    return specialMenus_;
}

const std::shared_ptr<ui::TableView>& QVMFundViewController::myTableView() {
    if (!myTableView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        myTableView_ = ui::TableView::create(
            ui::Rect(0, kFilterBarHeight, screen.width,
                     screen.height - kNavigationBarsHeight - kTabBarHeight - kFilterBarHeight),
            ui::TableViewStyle::Grouped);
        myTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        myTableView_->setBackgroundColor(ext::defaultColor());
        myTableView_->setShowsVerticalScrollIndicator(false);
        auto me = std::static_pointer_cast<QVMFundViewController>(self());
        myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        myTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    }
    return myTableView_;
}

void QVMFundViewController::installFooter() {
    auto weak = weakList();
    myTableView()->setRefreshFooter(ui::RefreshFooter::create(
        [weak] {
            if (auto list = weak.lock()) list->loadMoreData();
        },
        ui::RefreshFooterStyle::Back));
}

// --- life cycle

void QVMFundViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    myTableView()->setShowsVerticalScrollIndicator(false);
    firstListSelect = kNone;
    secondListSelect = thirdListSelect = std::nullopt;
    producttype = "1";
    secondListIndexSelect = kNone;
    cleanPageData();
    isSpecialList = false;
    dataArray.clear();
    auto me = std::static_pointer_cast<QVMFundViewController>(self());
    dropDownView()->setDelegate(std::static_pointer_cast<QVMDropDownViewDelegate>(me));
    dropDownView()->setDatasource(std::static_pointer_cast<QVMDropDownViewDataSource>(me));
    view()->addSubview(dropDownView());
    view()->addSubview(myTableView());
    auto weak = weakList();
    myTableView()->setRefreshHeader(ui::RefreshHeader::create([weak] {
        if (auto list = weak.lock()) list->refreshData();
    }));
    installFooter();
    QVMFundCell::registerWithTableView(*myTableView());
    dropDownView()->selectRowAtIndexPath({0, 0});
    dropDownView()->selectRowAtIndexPath({2, 0});
}

void QVMFundViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (firstLoadCount() >= 1) refreshData();
}

void QVMFundViewController::viewDidAppear(bool animated) {
    QVMBaseViewController::viewDidAppear(animated);
    auto counter = fnd::shared<FundFirstLoadCounter>();
    if (counter->count != 0) return;
    counter->count = 1;
    auto weak = weakList();
    fnd::MainQueue::async([weak] {
        if (auto list = weak.lock()) list->showWaitingWithText(std::nullopt);
    });
    refreshMyTableViewList();
}

// --- list mechanics

void QVMFundViewController::resetOriginState() {
    isSpecialList = false;
    dropDownView()->onlyReloadSection(1);
    for (int section = 0; section < kMenuCount; ++section) dropDownView()->selectRowAtIndexPath({section, 0});
    firstListSelect = kNone;
    secondListSelect = thirdListSelect = std::nullopt;
    producttype = "1";
    secondListIndexSelect = kNone;
    cleanPageData();
    refreshMyTableViewList();
}

void QVMFundViewController::closeMenu() { dropDownView()->closeMenuView(); }

void QVMFundViewController::refreshData() {
    cleanPageData();
    refreshMyTableViewList();
}

void QVMFundViewController::loadMoreData() {
    fundLastPage = fundCurrentPage;
    ++fundCurrentPage;
    refreshMyTableViewList();
}

void QVMFundViewController::cleanPageData() {
    fundCurrentPage = 1;
    fundLastPage = 0;
}

void QVMFundViewController::endRefresh() {
    if (!myTableView_) return;
    if (auto header = myTableView_->refreshHeader()) header->endRefreshing();
    if (auto footer = myTableView_->refreshFooter()) footer->endRefreshing();
}

void QVMFundViewController::refreshMyTableViewList() { requestFundList(); }

void QVMFundViewController::requestFundList() {
    const uint64_t generation = ++requestGeneration_;
    auto weak = weakList();
    QVMFinanceHandler::financeFundListWithFundType(
        firstListSelect, secondListSelect, thirdListSelect, std::nullopt, fundCurrentPage, kPageSize, std::nullopt,
        producttype, [weak, generation](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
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
            list->doWithResponseData(reply);
        });
}

void QVMFundViewController::doWithResponseData(const nlohmann::json& reply) {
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
    if (fundCurrentPage < fnd::jsonInteger(*data_, "totalpage")) installFooter();
    const nlohmann::json* page = fnd::jsonArray(*data_, "list");
    if (!secondListSelect) getSecondIndexFromData();
    auto funds = QVMFundModel::arrayFromJSON(page ? *page : nlohmann::json());
    extraAddParameter(funds);
    if (isClearData() || !canLoadMore()) dataArray.clear();
    dataArray.insert(dataArray.end(), funds.begin(), funds.end());
    if (dataArray.empty())
        showLoadingStateView(LoadingStateNoData, myTableView()->frame(), nullptr);
    else
        removeLoadingStateView();
    myTableView()->reloadData();
}

void QVMFundViewController::getSecondIndexFromData() {
    const std::string rate = fnd::jsonString(data(), "defaultrate");
    if (isSpecialList) {
        for (size_t i = 0; i < std::size(kSpecialSorts); ++i)
            if (rate == kSpecialSorts[i].value) secondListIndexSelect = int64_t(i);
    } else {
        for (size_t i = 0; i < std::size(kOrdinarySorts); ++i)
            if (rate == kOrdinarySorts[i].value) secondListIndexSelect = int64_t(i);
    }
    secondListSelect = filterSecondListSelect(secondListIndexSelect);
    dropDownView()->selectRowAtIndexPath({1, int(secondListIndexSelect)});
}

void QVMFundViewController::extraAddParameter(const std::vector<std::shared_ptr<QVMFundModel>>& funds) const {
    for (const auto& fund : funds) {
        if (!fund) continue;
        fund->profitSelectIndex = secondListIndexSelect;
        fund->isSpecail = isSpecialList;
        fund->isFinance = producttype == "2";
    }
}

void QVMFundViewController::refreshCurrentView() {
    dropDownView()->reloadAllComponents();
    cleanPageData();
}

void QVMFundViewController::changeTopViewTitleWithSection(int section, const std::string& title) {
    if (section < 0 || section >= kMenuCount) return;
    topViewTitleArray();
    topViewTitleArray_[size_t(section)] = {title, kSectionKeys[section]};
}

std::shared_ptr<QVMFundModel> QVMFundViewController::fundAt(int section) const {
    if (section < 0 || size_t(section) >= dataArray.size()) return nullptr;
    return dataArray[size_t(section)];
}

// --- filters

int64_t QVMFundViewController::filterFirstListSelect(int64_t row) {
    if (row < 0 || size_t(row) >= std::size(kTypes)) return kNone;
    record(kTypes[row].event);
    return kTypes[row].fundtype;
}

std::string QVMFundViewController::filterSecondListSelect(int64_t row) {
    if (isSpecialList) {
        if (row < 0 || size_t(row) >= std::size(kSpecialSorts)) return kSpecialSorts[0].value;
        record(kSpecialSorts[row].event);
        return kSpecialSorts[row].value;
    }
    if (row < 0 || size_t(row) >= std::size(kOrdinarySorts)) return kOrdinarySorts[0].value;
    record(kOrdinarySorts[row].event);
    return kOrdinarySorts[row].value;
}

QVMFundViewController::Text QVMFundViewController::filterThirdListSelect(int64_t row) {
    if (row < 0 || size_t(row) >= std::size(kRisks)) return std::nullopt;
    record(kRisks[row].event);
    if (!kRisks[row].value) return std::nullopt;
    return std::string(kRisks[row].value);
}

int QVMFundViewController::numberOfSections(QVMDropDownView&) { return int(topViewTitleArray().size()); }

int QVMFundViewController::numberOfRowsInSection(QVMDropDownView&, int section) {
    const auto& menus = menusInForce();
    if (section < 0 || size_t(section) >= menus.size()) return 0;
    return int(menus[size_t(section)].size());
}

QVMDropDownItemPtr QVMFundViewController::itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) {
    const auto& menus = menusInForce();
    if (indexPath.section < 0 || size_t(indexPath.section) >= menus.size()) return nullptr;
    const auto& items = menus[size_t(indexPath.section)];
    if (indexPath.row < 0 || size_t(indexPath.row) >= items.size()) return nullptr;
    return QVMDropDownItem::initWithTitle(items[size_t(indexPath.row)].first);
}

std::optional<std::string> QVMFundViewController::titleForSection(QVMDropDownView&, int section) {
    const auto& titles = topViewTitleArray();
    if (section < 0 || size_t(section) >= titles.size()) return std::nullopt;
    return titles[size_t(section)].first;
}

void QVMFundViewController::didSelectRowAtIndexPath(QVMDropDownView& view, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0: {
        const bool known = indexPath.row >= 0 && size_t(indexPath.row) < std::size(kTypes);
        producttype = known ? kTypes[indexPath.row].producttype : "1";
        isSpecialList = known && kTypes[indexPath.row].special;
        view.onlyReloadSection(1);
        // The sort field and its position stay as they were.
        firstListSelect = filterFirstListSelect(indexPath.row);
        break;
    }
    case 1:
        secondListSelect = filterSecondListSelect(indexPath.row);
        secondListIndexSelect = indexPath.row;
        break;
    case 2: thirdListSelect = filterThirdListSelect(indexPath.row); break;
    default: break;
    }
    dataArray.clear();
    cleanPageData();
    myTableView()->reloadData();
    refreshMyTableViewList();
}

// --- buy and archive

void QVMFundViewController::buyFund(const std::shared_ptr<QVMFundModel>& fund) {
    record(kBuyEvent);
    if (!QVMUser::sharedUser()->isLogin()) {
        auto weak = weakList();
        showLoginViewController([weak, fund] {
            auto list = weak.lock();
            if (!list) return;
            list->dismissViewControllerAnimated(true);
            list->showUserCerticate(fund);
        });
        return;
    }
    showUserCerticate(fund);
}

void QVMFundViewController::showUserCerticate(const std::shared_ptr<QVMFundModel>& fund) {
    if (!fund) return;
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        goH5Pay(fund);
        return;
    }
    auto weak = weakList();
    showUserCertDoWithPush(
        [weak, fund] {
            if (auto list = weak.lock()) list->goH5Pay(fund);
        },
        [weak] {
            auto list = weak.lock();
            if (!list) return;
            if (auto nav = list->navigationController()) nav->popViewControllerAnimated(true);
        });
}

void QVMFundViewController::goH5Pay(const std::shared_ptr<QVMFundModel>& fund) {
    if (fund) fundpages::push(navigationController(), fundpages::payURL(fund->fundCode));
}

// --- table

int QVMFundViewController::numberOfSections(ui::TableView&) { return int(dataArray.size()); }

int QVMFundViewController::numberOfRowsInSection(ui::TableView&, int) { return 1; }

std::shared_ptr<ui::TableViewCell> QVMFundViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
    auto cell = QVMFundCell::cellForRowAtIndexPath(indexPath, table);
    if (!cell) return nullptr;
    auto fund = fundAt(indexPath.section);
    cell->configWithModel(fund);
    auto weak = weakList();
    cell->buyFundBlock = [weak, fund] {
        if (auto list = weak.lock()) list->buyFund(fund);
    };
    return cell;
}

std::optional<double> QVMFundViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMFundCell::cellHeight();
}

std::optional<double> QVMFundViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::optional<double> QVMFundViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

ui::ViewPtr QVMFundViewController::viewForHeaderInSection(ui::TableView&, int) {
    return viewForHeaderFooterDefautlViewWithHeight(kSectionHeaderHeight);
}

void QVMFundViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    record(kArchiveEvent);
    if (auto fund = fundAt(indexPath.section))
        fundpages::push(navigationController(), fundpages::archiveURL(fund->fundCode));
    table.deselectRowAtIndexPath(indexPath, false);
}
