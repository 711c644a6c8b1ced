/*
 * Provides the base of a paged, filterable list: a drop-down with filter menus above a grouped
 * table with one section per item. Paging keeps the page being asked for, shownPage_ (the last
 * page applied) and pageOneOut_. requestPage wraps a sender with a ticket from requests_, so only
 * the newest reply reaches applyReply. applyPageReply stores the reply's data, sets the footer
 * from totalpage and hands the page to addPage. menuTitles, menuItems, refreshMyTableViewList,
 * applyReply, itemCount and clearItems supply the list-specific parts. The buy helpers run login
 * first, then certification.
 */
#include "products/wealth/QVMWealthListViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "shell/widgets/LoadingStateView.h"

namespace {

// Example: on a 667-point screen the table is 667 - 64 - 49 - kFilterBarHeight tall and starts
// just under the filter bar.
constexpr double kNavigationBarsHeight = 64;
constexpr double kTabBarHeight = 49;
constexpr float kNoSpacing = 0.01f;
// Paired by index with the menu titles through sectionKey; any index outside kMenuCount gets an
// empty key.
const char* const kSectionKeys[] = {"flowStatus", "termType", "priceType"};

// A static null value lets data() return a reference before any page has been applied.
const nlohmann::json& nullJSON() {
    static const nlohmann::json none;
    return none;
}

} // namespace

std::weak_ptr<QVMWealthListViewController> QVMWealthListViewController::weakList() {
    return std::static_pointer_cast<QVMWealthListViewController>(self());
}

const nlohmann::json& QVMWealthListViewController::data() const { return data_ ? *data_ : nullJSON(); }

const char* QVMWealthListViewController::sectionKey(int section) {
    return section >= 0 && section < kMenuCount ? kSectionKeys[section] : "";
}

// --- views

const std::shared_ptr<QVMDropDownView>& QVMWealthListViewController::dropDownView() {
    if (!dropDownView_) {
        const double width = isViewLoaded() ? view()->bounds().width() : gfx::Screen::main()->size().width;
        dropDownView_ = QVMDropDownView::initWithFrame(ui::Rect(0, 0, width, kFilterBarHeight));
        auto me = std::static_pointer_cast<QVMWealthListViewController>(self());
        dropDownView_->setDelegate(std::static_pointer_cast<QVMDropDownViewDelegate>(me));
        dropDownView_->setDatasource(std::static_pointer_cast<QVMDropDownViewDataSource>(me));
    }
    return dropDownView_;
}

const std::vector<QVMWealthListViewController::TitlePair>& QVMWealthListViewController::topViewTitleArray() {
    // Built once from menuTitles; if that list comes back empty, the next call tries again.
    if (topViewTitleArray_.empty()) {
        const auto titles = menuTitles();
        for (size_t i = 0; i < titles.size(); ++i) topViewTitleArray_.emplace_back(titles[i], sectionKey(int(i)));
    }
    return topViewTitleArray_;
}

const std::vector<std::vector<QVMWealthListViewController::TitlePair>>& QVMWealthListViewController::topViewInfoArray() {
    if (topViewInfoArray_.empty()) topViewInfoArray_ = menuItems();
    return topViewInfoArray_;
}

const std::shared_ptr<ui::TableView>& QVMWealthListViewController::myTableView() {
    if (!myTableView_) {
        const ui::Size screen = gfx::Screen::main()->size();
        myTableView_ = ui::TableView::create(
            ui::Rect(0, kFilterBarHeight, screen.width,
                     screen.height - kNavigationBarsHeight - kTabBarHeight - kFilterBarHeight),
            ui::TableViewStyle::Grouped);
        myTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        myTableView_->setBackgroundColor(ext::defaultColor());
        myTableView_->setShowsVerticalScrollIndicator(false);
        auto me = std::static_pointer_cast<QVMWealthListViewController>(self());
        myTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
        myTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    }
    return myTableView_;
}

// Each call installs a new footer, so applyPageReply can remove it and put it back per page.
void QVMWealthListViewController::installFooter() {
    auto weak = weakList();
    myTableView()->setRefreshFooter(ui::RefreshFooter::create(
        [weak] {
            if (auto list = weak.lock()) list->loadMoreData();
        },
        ui::RefreshFooterStyle::Back));
}

void QVMWealthListViewController::selectFirstRows() {
    for (int section = 0; section < kMenuCount; ++section) dropDownView()->selectRowAtIndexPath({section, 0});
}

// --- life cycle

void QVMWealthListViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    myTableView()->setShowsVerticalScrollIndicator(false);
    resetFilters();
    cleanPageData();
    clearItems();
    view()->addSubview(dropDownView());
    view()->addSubview(myTableView());
    auto weak = weakList();
    myTableView()->setRefreshHeader(ui::RefreshHeader::create([weak] {
        if (auto list = weak.lock()) list->refreshData();
    }));
    installFooter();
    registerCells(*myTableView());
}

void QVMWealthListViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // A refresh on appear happens only when firstLoads() is at least 1; at 0 nothing is requested
    // here.
    if (firstLoads() >= 1) refreshData();
}

void QVMWealthListViewController::loadFirstPage() {
    auto weak = weakList();
    // The waiting indicator is posted, so it appears on a later main-queue turn, after the request
    // has been sent.
    fnd::MainQueue::async([weak] {
        if (auto list = weak.lock()) list->showWaitingWithText(std::nullopt);
    });
    refreshMyTableViewList();
}

// --- list mechanics

void QVMWealthListViewController::closeMenu() { dropDownView()->closeMenuView(); }

void QVMWealthListViewController::refreshData() {
    cleanPageData();
    refreshMyTableViewList();
}

void QVMWealthListViewController::loadMoreData() {
    // The next page only follows the last page asked for once it shows, and
    // never while page 1 is on its way (it would replace what came before).
    if (pageOneOut_ || shownPage_ != currentPage()) {
        if (auto footer = myTableView()->refreshFooter()) footer->endRefreshing();
        return;
    }
    // Example: with page 2 shown and asked for, this asks for page 3; while page 3 is still out,
    // further pulls just stop the footer.
    setPages(currentPage() + 1, currentPage());
    refreshMyTableViewList();
}

void QVMWealthListViewController::cleanPageData() {
    // Page 1 starts over: nothing still out may be applied on the new counters.
    requests_.invalidate();
    pageOneOut_ = false;
    setPages(1, 0);
}

// Uses the member directly, so it never creates the table just to stop its controls.
void QVMWealthListViewController::endRefresh() {
    if (!myTableView_) return;
    if (auto header = myTableView_->refreshHeader()) header->endRefreshing();
    if (auto footer = myTableView_->refreshFooter()) footer->endRefreshing();
}

// Reloads the menus and resets the counters without sending a request.
void QVMWealthListViewController::refreshCurrentView() {
    dropDownView()->reloadAllComponents();
    cleanPageData();
}

void QVMWealthListViewController::requestPage(const std::function<void(QVMResponseBlock)>& send) {
    auto weak = weakList();
    // pageOneOut_ blocks loadMoreData until the newest page-1 request is answered; cleanPageData
    // also resets it.
    const bool pageOne = currentPage() <= 1;
    if (pageOne) pageOneOut_ = true;
    send([weak, pageOne, ticket = requests_.issue()](const nlohmann::json& reply,
                                                     const std::optional<fnd::Error>& error) {
        auto list = weak.lock();
        // A later request's reply is the one that counts.
        if (!list || !ticket.isLatest()) return;
        if (pageOne) list->pageOneOut_ = false;
        list->dismissWait();
        if (error) {
            // On error the page that failed is forgotten, and the retry starts again from page 1.
            list->forgetPageAsked();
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
        list->applyReply(reply);
    });
}

// Example: with totalpage 3, the reply for page 2 brings the footer back, and the reply for page 3
// leaves it off.
void QVMWealthListViewController::applyPageReply(const nlohmann::json& reply,
                                                 const std::function<void(const nlohmann::json&, bool)>& addPage) {
    // A refused page changes nothing, but the pull controls stop so the next pull can start.
    if (fnd::jsonInteger(reply, "retcode") != 0) {
        forgetPageAsked();
        endRefresh();
        return;
    }
    shownPage_ = currentPage();
    const nlohmann::json* replyData = reply.is_object() ? fnd::jsonObject(reply, "data") : nullptr;
    data_ = std::make_shared<const nlohmann::json>(replyData ? *replyData : nlohmann::json());
    endRefresh();
    myTableView()->setRefreshFooter(nullptr);
    // The footer only while more pages follow.
    if (currentPage() < fnd::jsonInteger(*data_, "totalpage")) installFooter();
    const nlohmann::json* page = fnd::jsonArray(*data_, "list");
    // A page without a list hands addPage a null JSON value.
    addPage(page ? *page : nlohmann::json(), isClearData() || !canLoadMore());
    if (itemCount() == 0)
        showLoadingStateView(LoadingStateNoData, myTableView()->frame(), nullptr);
    else
        removeLoadingStateView();
    myTableView()->reloadData();
}

// Example: with page 2 shown and page 3 refused, the counters go back to page 2, so the next pull
// asks for page 3 again; other cases stay as they are.
void QVMWealthListViewController::forgetPageAsked() {
    if (currentPage() > 1 && shownPage_ == currentPage() - 1) setPages(shownPage_, shownPage_ - 1);
}

void QVMWealthListViewController::reloadForFilters() {
    clearItems();
    cleanPageData();
    // The empty list has no page to follow until page 1 shows.
    shownPage_ = 0;
    // The footer is removed and the table is reloaded empty before the new page-1 request is sent.
    myTableView()->setRefreshFooter(nullptr);
    myTableView()->reloadData();
    refreshMyTableViewList();
}

// --- buy

void QVMWealthListViewController::buyAfterLogin(std::function<void()> certify) {
    if (QVMUser::sharedUser()->isLogin()) {
        certify();
        return;
    }
    auto weak = weakList();
    showLoginViewController([weak, certify = std::move(certify)] {
        auto list = weak.lock();
        if (!list) return;
        list->dismissViewControllerAnimated(true);
        certify();
    });
}

// A certified account pays at once; otherwise pay goes to the certification flow, and the second
// closure pops the pushed page.
void QVMWealthListViewController::payAfterCertification(std::function<void()> pay) {
    if (QVMAccountInfo::sharedAccount()->isCertificated()) {
        pay();
        return;
    }
    auto weak = weakList();
    showUserCertDoWithPush(std::move(pay), [weak] {
        auto list = weak.lock();
        if (!list) return;
        if (auto nav = list->navigationController()) nav->popViewControllerAnimated(true);
    });
}

// --- drop-down

int QVMWealthListViewController::numberOfSections(QVMDropDownView&) { return int(topViewTitleArray().size()); }

// A section outside the menus gives no rows, and itemForRowAtIndexPath gives no item, rather than
// an out-of-range read.
int QVMWealthListViewController::numberOfRowsInSection(QVMDropDownView&, int section) {
    const auto& menus = menusInForce();
    if (section < 0 || size_t(section) >= menus.size()) return 0;
    return int(menus[size_t(section)].size());
}

QVMDropDownItemPtr QVMWealthListViewController::itemForRowAtIndexPath(QVMDropDownView&,
                                                                      const ui::IndexPath& indexPath) {
    const auto& menus = menusInForce();
    if (indexPath.section < 0 || size_t(indexPath.section) >= menus.size()) return nullptr;
    const auto& items = menus[size_t(indexPath.section)];
    if (indexPath.row < 0 || size_t(indexPath.row) >= items.size()) return nullptr;
    return QVMDropDownItem::initWithTitle(items[size_t(indexPath.row)].first);
}

std::optional<std::string> QVMWealthListViewController::titleForSection(QVMDropDownView&, int section) {
    const auto& titles = topViewTitleArray();
    if (section < 0 || size_t(section) >= titles.size()) return std::nullopt;
    return titles[size_t(section)].first;
}

// --- table

int QVMWealthListViewController::numberOfSections(ui::TableView&) { return int(itemCount()); }

int QVMWealthListViewController::numberOfRowsInSection(ui::TableView&, int) { return 1; }

std::optional<double> QVMWealthListViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kSectionHeaderHeight;
}

std::optional<double> QVMWealthListViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

ui::ViewPtr QVMWealthListViewController::viewForHeaderInSection(ui::TableView&, int) {
    // The header view uses the same height as heightForHeaderInSection, so the space and the view
    // match.
    return viewForHeaderFooterDefautlViewWithHeight(kSectionHeaderHeight);
}
