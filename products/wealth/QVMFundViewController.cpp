/*
 * Drives the fund list: three drop-down menus map their rows to request fields, each reply's funds
 * are stamped with the current sort and list kind and appended to dataArray, and the table draws
 * one fund per section. A type pick sets producttype and isSpecialList, which decide whether the
 * sort menu shows the yield sorts or the period returns. Until a sort is chosen, the reply's
 * defaultrate picks the sort row and field. Buying chains login, real-name certification and the
 * H5 pay page, each step going through a weak reference to the list.
 */
#include "products/wealth/QVMFundViewController.h"

#include <nlohmann/json.hpp>

#include "core/services/HTObservePointRecoder.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMFundCell.h"
#include "products/wealth/QVMFundPages.h"

FND_REGISTER_CLASS(QVMFundViewController);

namespace {

// Marks a filter left out of the request, and the sort index before any is known.
constexpr int64_t kNone = -1;

struct TypeItem {
    const char* title;
    int64_t fundtype;  // -1: not sent
    bool special;      // the yield sort menu
    const char* producttype;
    const char* event;
};
// Row order is the type menu's order, so a row index picks its entry. Only 货币型 and 理财型 are
// special, and only 理财型 sends producttype "2", with no fundtype.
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
// The period-return sorts; value is the sort field sent, and the index is what funds carry as
// profitSelectIndex.
const MenuItem kOrdinarySorts[] = {
    {"今年以来", "thisyearrate", "zoq_click_jj_ltthisy"}, {"近1年", "yearrate1", "zoq_click_jj_lt1y"},
    {"近3月", "quartzrate1", "zoq_click_jj_lt3m"},       {"近1月", "monthrate1", "zoq_click_jj_lt1m"},
    {"近1周", "weekrate1", "zoq_click_jj_lt1w"},
};
// The yield sorts, shown in place of the period returns while isSpecialList is set.
const MenuItem kSpecialSorts[] = {
    {"七日年化", "day7profitrate", "zoq_click_jj_qrnh"},
    {"万份收益", "profitrate", "zoq_click_jj_wfsy"},
};
// The 全部 row has no value, so picking it sends no risk.
const MenuItem kRisks[] = {
    {"全部", nullptr, "zoq_click_tzfx_qb"},
    {"高风险", "H", "zoq_click_tzfx_gfx"},
    {"中风险", "M", "zoq_click_tzfx_zfx"},
    {"低风险", "L", "zoq_click_tzfx_dfx"},
};

// Process-wide and apart from the fixed-term list's.
struct FundFirstLoadCounter {
    // 0 until the first appearance of a fund list in the process, then 1.
    int64_t count = 0;
};

} // namespace

std::shared_ptr<QVMFundViewController> QVMFundViewController::create() {
    return std::make_shared<QVMFundViewController>();
}

// The weak pointer lets callbacks outlive the list without keeping it alive.
std::weak_ptr<QVMFundViewController> QVMFundViewController::weakList() {
    return std::static_pointer_cast<QVMFundViewController>(self());
}

int64_t QVMFundViewController::firstLoadCount() { return fnd::shared<FundFirstLoadCounter>()->count; }

// --- menus

std::vector<std::string> QVMFundViewController::menuTitles() const { return {"基金类型", "基金收益", "投资风险"}; }

std::vector<std::vector<QVMFundViewController::TitlePair>> QVMFundViewController::menuItems() const {
    return {titlesOf(kTypes), titlesOf(kOrdinarySorts), titlesOf(kRisks)};
}

std::vector<std::vector<QVMFundViewController::TitlePair>> QVMFundViewController::topViewTwoSpecialArray() const {
    return {titlesOf(kTypes), titlesOf(kSpecialSorts), titlesOf(kRisks)};
}

// The sort menu follows isSpecialList; the special set is stored in specialMenus_ so the returned
// reference stays valid after the call.
const std::vector<std::vector<QVMFundViewController::TitlePair>>& QVMFundViewController::menusInForce() {
    if (!isSpecialList) return topViewInfoArray();
    specialMenus_ = topViewTwoSpecialArray();
    return specialMenus_;
}

// --- life cycle

void QVMFundViewController::viewDidLoad() {
    QVMWealthListViewController::viewDidLoad();
    // Type 全部 and risk 全部 start selected; the sort section is left unselected, so the first
    // reply's defaultrate chooses it.
    dropDownView()->selectRowAtIndexPath({0, 0});
    dropDownView()->selectRowAtIndexPath({2, 0});
}

void QVMFundViewController::registerCells(ui::TableView& table) { QVMFundCell::registerWithTableView(table); }

void QVMFundViewController::viewDidAppear(bool animated) {
    QVMWealthListViewController::viewDidAppear(animated);
    // Only the first appearance in the process triggers loadFirstPage here; later ones return
    // right after the base call.
    auto counter = fnd::shared<FundFirstLoadCounter>();
    if (counter->count != 0) return;
    counter->count = 1;
    loadFirstPage();
}

// --- list mechanics

void QVMFundViewController::resetFilters() {
    // The sort goes back to unset, so the next reply's defaultrate picks it again; producttype and
    // isSpecialList return to the ordinary fund list.
    firstListSelect = kNone;
    secondListSelect = thirdListSelect = std::nullopt;
    producttype = "1";
    secondListIndexSelect = kNone;
    isSpecialList = false;
}

void QVMFundViewController::resetOriginState() {
    resetFilters();
    // The sort menu is reloaded because isSpecialList is now false and menusInForce answers the
    // ordinary sorts.
    dropDownView()->onlyReloadSection(1);
    selectFirstRows();
    cleanPageData();
    refreshMyTableViewList();
}

void QVMFundViewController::refreshMyTableViewList() { requestFundList(); }

void QVMFundViewController::requestFundList() {
    // The lambda captures this and reads the filters and fundCurrentPage when requestPage runs it.
    requestPage([this](QVMResponseBlock done) {
        QVMFinanceHandler::financeFundListWithFundType(firstListSelect, secondListSelect, thirdListSelect,
                                                       std::nullopt, fundCurrentPage, kPageSize, std::nullopt,
                                                       producttype, std::move(done));
    });
}

void QVMFundViewController::doWithResponseData(const nlohmann::json& reply) {
    applyPageReply(reply, [this](const nlohmann::json& page, bool replace) {
        // The default sort is adopted only while the user has chosen none, and before stamping, so
        // these funds already carry the adopted index.
        if (!secondListSelect) getSecondIndexFromData();
        auto funds = QVMFundModel::arrayFromJSON(page);
        // Stamping before appending leaves each fund with the sort and list kind in force when its
        // page arrived.
        extraAddParameter(funds);
        // On replace the earlier pages are dropped before the new funds go in.
        if (replace) dataArray.clear();
        dataArray.insert(dataArray.end(), funds.begin(), funds.end());
    });
}

void QVMFundViewController::getSecondIndexFromData() {
    // The server's default sort field; for example "yearrate1" in the ordinary list gives index 1.
    const std::string rate = fnd::jsonString(data(), "defaultrate");
    // The search runs over the set the sort menu shows; with no match the index keeps its previous
    // value.
    if (isSpecialList) {
        for (size_t i = 0; i < std::size(kSpecialSorts); ++i)
            if (rate == kSpecialSorts[i].value) secondListIndexSelect = int64_t(i);
    } else {
        for (size_t i = 0; i < std::size(kOrdinarySorts); ++i)
            if (rate == kOrdinarySorts[i].value) secondListIndexSelect = int64_t(i);
    }
    // For an index outside the set this answers the set's first field and records nothing.
    secondListSelect = filterSecondListSelect(secondListIndexSelect);
    // Marks the adopted row in the sort menu.
    dropDownView()->selectRowAtIndexPath({1, int(secondListIndexSelect)});
}

void QVMFundViewController::extraAddParameter(const std::vector<std::shared_ptr<QVMFundModel>>& funds) const {
    for (const auto& fund : funds) {
        if (!fund) continue;
        // The cell picks its return figure and caption from these stamps instead of asking the
        // list.
        fund->profitSelectIndex = secondListIndexSelect;
        fund->isSpecail = isSpecialList;
        // True only for the 理财型 row, the one sending producttype "2".
        fund->isFinance = producttype == "2";
    }
}

void QVMFundViewController::changeTopViewTitleWithSection(int section, const std::string& title) {
    // Sections outside the menus are ignored.
    if (section < 0 || section >= kMenuCount) return;
    // Its result is unused; it runs before topViewTitleArray_ is written at the section.
    topViewTitleArray();
    topViewTitleArray_[size_t(section)] = {title, sectionKey(section)};
}

std::shared_ptr<QVMFundModel> QVMFundViewController::fundAt(int section) const {
    // Sections index funds because each fund has its own section; a negative or past-end section
    // gives null.
    if (section < 0 || size_t(section) >= dataArray.size()) return nullptr;
    return dataArray[size_t(section)];
}

// --- filters

int64_t QVMFundViewController::filterFirstListSelect(int64_t row) {
    // An out-of-range row answers kNone and records nothing; row 4 (债券型) records
    // zoq_click_jjlx_zqx and answers fundtype 1.
    if (row < 0 || size_t(row) >= std::size(kTypes)) return kNone;
    HTObservePointRecoder::recorderStatusWithKey(kTypes[row].event);
    return kTypes[row].fundtype;
}

std::string QVMFundViewController::filterSecondListSelect(int64_t row) {
    if (isSpecialList) {
        // The fallback is the set's first field, with no analytics recorded.
        if (row < 0 || size_t(row) >= std::size(kSpecialSorts)) return kSpecialSorts[0].value;
        HTObservePointRecoder::recorderStatusWithKey(kSpecialSorts[row].event);
        return kSpecialSorts[row].value;
    }
    if (row < 0 || size_t(row) >= std::size(kOrdinarySorts)) return kOrdinarySorts[0].value;
    HTObservePointRecoder::recorderStatusWithKey(kOrdinarySorts[row].event);
    return kOrdinarySorts[row].value;
}

QVMFundViewController::Text QVMFundViewController::filterThirdListSelect(int64_t row) {
    if (row < 0 || size_t(row) >= std::size(kRisks)) return std::nullopt;
    HTObservePointRecoder::recorderStatusWithKey(kRisks[row].event);
    // 全部 records its key but answers none, so no risk is sent.
    if (!kRisks[row].value) return std::nullopt;
    return std::string(kRisks[row].value);
}

void QVMFundViewController::didSelectRowAtIndexPath(QVMDropDownView& view, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
    case 0: {
        // An unknown row falls back to the ordinary fund list.
        const bool known = indexPath.row >= 0 && size_t(indexPath.row) < std::size(kTypes);
        producttype = known ? kTypes[indexPath.row].producttype : "1";
        isSpecialList = known && kTypes[indexPath.row].special;
        // Reloaded so the sort menu shows the set matching the new isSpecialList.
        view.onlyReloadSection(1);
        // The sort field and its position stay as they were.
        firstListSelect = filterFirstListSelect(indexPath.row);
        break;
    }
    case 1:
        secondListSelect = filterSecondListSelect(indexPath.row);
        // Stored as picked; funds of later replies carry it as profitSelectIndex.
        secondListIndexSelect = indexPath.row;
        break;
    case 2: thirdListSelect = filterThirdListSelect(indexPath.row); break;
    default: break;
    }
    // Every pick, known or not, reloads with the filters as they now stand.
    reloadForFilters();
}

// --- buy and archive

void QVMFundViewController::buyFund(const std::shared_ptr<QVMFundModel>& fund) {
    // Recorded before login, so taps that stop at login still count.
    HTObservePointRecoder::recorderStatusWithKey(kBuyEvent);
    auto weak = weakList();
    // Each step locks the weak list again; if the list is gone the chain stops without effect.
    buyAfterLogin([weak, fund] {
        if (auto list = weak.lock()) list->showUserCerticate(fund);
    });
}

void QVMFundViewController::showUserCerticate(const std::shared_ptr<QVMFundModel>& fund) {
    // A null fund ends the chain before certification.
    if (!fund) return;
    auto weak = weakList();
    payAfterCertification([weak, fund] {
        if (auto list = weak.lock()) list->goH5Pay(fund);
    });
}

void QVMFundViewController::goH5Pay(const std::shared_ptr<QVMFundModel>& fund) {
    // A null fund pushes nothing.
    if (fund) pushWebPage(fundpages::payURL(fund->fundCode));
}

// --- table

std::shared_ptr<ui::TableViewCell> QVMFundViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& indexPath) {
    // A cell that cannot be made yields null for this row.
    auto cell = QVMFundCell::cellForRowAtIndexPath(indexPath, table);
    if (!cell) return nullptr;
    auto fund = fundAt(indexPath.section);
    // fundAt answers null for a section past the list, and configWithModel receives it as it is.
    cell->configWithModel(fund);
    auto weak = weakList();
    // The list is held weakly and the fund strongly, so a tap after the list is gone does nothing,
    // and the tap buys the fund this cell was configured with.
    cell->buyFundBlock = [weak, fund] {
        if (auto list = weak.lock()) list->buyFund(fund);
    };
    return cell;
}

std::optional<double> QVMFundViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // Every row has the cell's fixed height, 102.
    return QVMFundCell::cellHeight();
}

void QVMFundViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // Recorded even when the section has no fund.
    HTObservePointRecoder::recorderStatusWithKey(kArchiveEvent);
    if (auto fund = fundAt(indexPath.section))
        pushWebPage(fundpages::archiveURL(fund->fundCode));
    // Deselected without animation after the archive page is pushed.
    table.deselectRowAtIndexPath(indexPath, false);
}
