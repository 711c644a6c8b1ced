/*
 * Runs the home tab. viewDidLoad registers the row cells, wraps the coach mark's dismiss block,
 * creates the handler and starts a request, attaches the row actions to originDataSource and sets
 * the handler's finish callback. Each finished load runs loadFinished, which replaces the rows,
 * shows them, stores the announcements and sets the message badge. A search bar is pinned over the
 * top of the table; its look and the status bar follow the scroll offset. Row taps arrive per cell
 * class and go to private handlers, which use rowModel and element to find the tapped model. Every
 * closure captures the page weakly, so the handler, the data source and the bar never keep it
 * alive.
 */
#include "products/home/QVMZOQHomeViewController.h"

#include <string>

#include <nlohmann/json.hpp>

#include "account/realname/QVMRealNameNormalCell.h"
#include "core/network/QVMConfig.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "mine/messages/QVMMessageViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Application.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "products/home/QVMAdScrollViewCell.h"
#include "products/home/QVMFNCell.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundCollectionViewCell.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeBottomCell.h"
#include "products/home/QVMHomeHandler.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeNoticeCell.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMHomeSearchView.h"
#include "products/home/QVMRecommendCell.h"
#include "products/home/QVMSMVCell.h"
#include "products/home/QVMT0Cell.h"
#include "products/home/QVMTPKCell.h"
#include "products/home/QVMWheelModel.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "products/wealth/QVMFundPages.h"
#include "products/wealth/QVMQueryViewController.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/advert/QVMShadeGuideView.h"
#include "shell/advert/ZOQADImageModel.h"
#include "shell/scan/ScanViewController.h"
#include "shell/widgets/QVMLRCell.h"
#include "shell/widgets/QVMLRModel.h"

FND_REGISTER_CLASS(QVMZOQHomeViewController);

namespace {

// Positions in the tab bar controller's list of screens.
constexpr size_t kWealthTab = 1;
constexpr size_t kRoboTab = 2;
// Only the last section gets a visible footer. Every other section gets a near-zero one, so no gap
// shows between sections.
constexpr double kLastFooter = 10;
constexpr float kNoSpacing = 0.01f;

// The row's home model (a tap or a cell's detail passes the row descriptor).
template <class Model = QVMHomeModel>
std::shared_ptr<Model> rowModel(const std::any& row) {
    // The pointer form of any_cast gives null instead of throwing when the payload holds some
    // other type.
    const auto* descriptor = std::any_cast<BaseViewModelPtr>(&row);
    // The result is also null when the descriptor is empty or its baseModel is not a Model.
    return descriptor && *descriptor ? std::dynamic_pointer_cast<Model>((*descriptor)->baseModel) : nullptr;
}

// A position passed as a number, when it is a whole one inside the list.
template <class T>
std::shared_ptr<T> element(const std::vector<std::shared_ptr<T>>& list, std::optional<double> n) {
    // Rejects a missing, negative, past-the-end or fractional position. With 3 elements, 3 is
    // rejected. 1.5 casts to 1, and since 1.0 != 1.5 it is rejected too. The range test runs
    // before the cast, so a huge value is never cast.
    if (!n || *n < 0 || *n >= static_cast<double>(list.size()) || *n != static_cast<double>(static_cast<size_t>(*n)))
        return nullptr;
    return list[static_cast<size_t>(*n)];
}

} // namespace

const std::shared_ptr<QVMHomeSearchView>& QVMZOQHomeViewController::searchView() {
    // Loaded once, and the reference points at the member, so every caller shares the same bar.
    if (!searchView_) searchView_ = ui::InterfaceFile::loadView<QVMHomeSearchView>(QVMHomeSearchView::kInterfaceFile);
    return searchView_;
}

// --- life cycle

void QVMZOQHomeViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("首页");
    // A tab root has nothing to go back to. The table starts under the
    // status bar (this platform never adjusts scroll insets by itself).
    hideLeftItemButton();
    registerTableViewCell();
    showHeader(true);

    // Only when the coach mark is shown, its dismiss block is wrapped: the page drops its
    // reference, then the original block runs. The weak capture keeps the page and its guide view
    // from owning each other.
    guideView = QVMShadeGuideView::showOnce(QVMShadeGuideModuleHome, kShadeShowedKey);
    if (guideView) {
        auto storeFlag = guideView->dismissBlock;
        auto weak = weakHome();
        guideView->dismissBlock = [weak, storeFlag] {
            if (auto page = weak.lock()) page->guideView.reset();
            if (storeFlag) storeFlag();
        };
    }

    handler = QVMHomeHandler::create();
    handler->requestHomeNetwork();
    attachActions();
    auto weak = weakHome();
    // The handler keeps this block, so it holds the page only weakly.
    handler->setLoadFinishedBlock([weak](const nlohmann::json&, const nlohmann::json&) {
        if (auto page = weak.lock()) page->loadFinished();
    });

    // The bar must be in the view tree before initSearchView, because its constraints are relative
    // to the superview.
    view()->addSubview(searchView());
    initSearchView();
    searchView()->touchFieldBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_ss");
        page->pushScreen(QVMSearchFundViewController::create());
    };
    searchView()->messageClickBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        HTObservePointRecoder::recorderStatusWithKey("zoq_clic_sy_xx1");
        page->pushScreen(std::make_shared<QVMMessageViewController>());
    };
    searchView()->scanClickBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        HTObservePointRecoder::recorderStatusWithKey("zoq_clic_sy_sys");
        page->pushScreen(ScanViewController::create());
    };
}

void QVMZOQHomeViewController::viewWillAppear(bool animated) {
    KKTableViewController::viewWillAppear(animated);
    // Logs the page-in event on every appearance; viewDidDisappear logs the matching out event.
    HTObservePointRecoder::recorderStatusWithKey(kInEvent);
    // The search bar stands in for the navigation bar while the page shows.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    searchView()->setHidden(false);
    // Matches the status bar to the current offset, the same way followOffset does, so a page that
    // was left scrolled keeps the same style when it comes back.
    const double y = tableView ? tableView->contentOffset().y : 0;
    ui::Application::sharedApplication()->setStatusBarStyle(y > kBarScrollRange ? ui::StatusBarStyle::Default
                                                                                : ui::StatusBarStyle::LightContent);
    // Every appearance reloads the home data.
    handler->requestHomeNetwork();
}

void QVMZOQHomeViewController::viewWillDisappear(bool animated) {
    KKTableViewController::viewWillDisappear(animated);
    // Brings the navigation bar back and hides the search bar before the next screen shows. The
    // status bar goes back to light content.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    searchView()->setHidden(true);
    ui::Application::sharedApplication()->setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void QVMZOQHomeViewController::viewDidDisappear(bool animated) {
    KKTableViewController::viewDidDisappear(animated);
    HTObservePointRecoder::recorderStatusWithKey(kOutEvent);
}

void QVMZOQHomeViewController::refreshData() {
    handler->requestHomeNetwork();
}

void QVMZOQHomeViewController::registerTableViewCell() {
    // Dereferences tableView, so the table must exist once the base viewDidLoad has run.
    auto& table = *tableView;
    QVMAdScrollViewCell::registerWithTableView(table);
    QVMHomeNoticeCell::registerWithTableView(table);
    QVMFNCell::registerWithTableView(table);
    QVMRealNameNormalCell::registerWithTableView(table);
    QVMRecommendCell::registerWithTableView(table);
    QVMLRCell::registerWithTableView(table);
    QVMFundCollectionViewCell::registerWithTableView(table);
    QVMTPKCell::registerWithTableView(table);
    QVMT0Cell::registerWithTableView(table);
    QVMHomeBottomCell::registerWithTableView(table);
    QVMSMVCell::registerWithTableView(table);
}

void QVMZOQHomeViewController::initSearchView() {
    const auto& bar = searchView();
    // Turns off autoresizing so that only these constraints set the frame: full width, pinned to
    // the top, 64 points high.
    bar->setTranslatesAutoresizingMaskIntoConstraints(false);
    ui::LayoutConstraint::activateConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, {{"view", bar}}));
    ui::LayoutConstraint::activateConstraints(
        ui::LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view(64)]", {}, {{"view", bar}}));
}

// --- loads and the badge

void QVMZOQHomeViewController::loadFinished() {
    // Stops the pull-to-refresh indicator. The rows are then replaced as a whole, not merged.
    endRefresh();
    originDataSource->setRows(handler->dataArray);
    setDataSource(originDataSource);
    // A load with no announcements passes an empty list, so the badge is still worked out from the
    // store.
    doWithNoticeDb(handler->announcements.value_or(std::vector<std::shared_ptr<QVMNoticeModel>>{}));
}

void QVMZOQHomeViewController::doWithNoticeDb(const std::vector<std::shared_ptr<QVMNoticeModel>>& notices) {
    auto store = QVMSqliteManager::sharedManager();
    auto weak = weakHome();
    // The badge is set only after the insert finishes, so the new notices count towards the unread
    // check.
    store->insertAdsWithArray(notices, [weak, store] {
        auto page = weak.lock();
        if (!page) return;
        if (store->searchNoReadMessage())
            ui::showRedDotBadge(page->searchView()->messageBtn);
        else
            ui::clearBadge(page->searchView()->messageBtn);
    });
}

// --- scrolling

void QVMZOQHomeViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    followOffset(scrollView.contentOffset().y);
}

void QVMZOQHomeViewController::followOffset(double y) {
    auto app = ui::Application::sharedApplication();
    const auto& bar = searchView();
    // y = 30 gives the default status bar and the black bar. y = 10 gives light content and
    // changingWhiteStyle(0.5). A pull-down such as y = -15 hides the bar.
    if (y > kBarScrollRange) {
        app->setStatusBarStyle(ui::StatusBarStyle::Default);
        bar->setHidden(false);
        bar->changeBlackStyle();
    } else if (y >= 0) {
        app->setStatusBarStyle(ui::StatusBarStyle::LightContent);
        bar->setHidden(false);
        bar->changingWhiteStyle(y / kBarScrollRange);
    } else {
        app->setStatusBarStyle(ui::StatusBarStyle::LightContent);
        bar->setHidden(true);
    }
}

std::optional<double> QVMZOQHomeViewController::heightForFooterInSection(ui::TableView&, int section) {
    // dataArray holds one entry per section. With no handler the count is 0, no section equals -1,
    // and every footer gets the near-zero height.
    const auto sections = handler ? static_cast<int>(handler->dataArray->size()) : 0;
    return section == sections - 1 ? kLastFooter : static_cast<double>(kNoSpacing);
}

// --- actions

void QVMZOQHomeViewController::attachActions() {
    auto weak = weakHome();
    auto& source = *originDataSource;
    using IP = std::optional<ui::IndexPath>;
    // Turns a cell's detail payload into an optional number, which the handlers then check.
    auto number = [](const std::any& value) { return KKBaseAction::numberValue(value); };
    // Tap blocks receive the row descriptor. Detail blocks also receive a number, usually the
    // position of the item tapped inside the row.
    source.attachClassTapBlock(QVMTPKCell::classInfo(), [weak](const std::any& row, const std::any&, const IP&) {
        if (auto page = weak.lock()) page->fixedTermTapped(row);
    });
    source.attachClassDetailBlock(QVMFundCollectionViewCell::classInfo(),
                                  [weak, number](const std::any& row, const std::any& n, const IP&) {
                                      if (auto page = weak.lock()) page->fundTapped(row, number(n));
                                  });
    // The T+0 row ignores its row data and always opens the same H5 page.
    source.attachClassTapBlock(QVMT0Cell::classInfo(), [weak](const std::any&, const std::any&, const IP&) {
        auto page = weak.lock();
        if (!page) return;
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_t0jijin");
        page->pushToH5(kT0PagePath);
    });
    source.attachClassTapBlock(QVMLRCell::classInfo(), [weak](const std::any& row, const std::any&, const IP&) {
        if (auto page = weak.lock()) page->headingTapped(row);
    });
    source.attachClassDetailBlock(QVMFNCell::classInfo(),
                                  [weak, number](const std::any& row, const std::any& n, const IP&) {
                                      if (auto page = weak.lock()) page->entryTapped(row, number(n));
                                  });
    source.attachClassDetailBlock(QVMHomeNoticeCell::classInfo(),
                                  [weak, number](const std::any& row, const std::any& n, const IP&) {
                                      if (auto page = weak.lock()) page->noticeTapped(row, number(n));
                                  });
    source.attachClassDetailBlock(QVMRecommendCell::classInfo(),
                                  [weak, number](const std::any& product, const std::any& n, const IP&) {
                                      if (auto page = weak.lock()) page->recommendTapped(product, number(n));
                                  });
    source.attachClassDetailBlock(QVMAdScrollViewCell::classInfo(),
                                  [weak, number](const std::any& row, const std::any& n, const IP&) {
                                      if (auto page = weak.lock()) page->bannerTapped(row, number(n));
                                  });
    // This detail block ignores both payloads and opens the fixed SMV page.
    source.attachClassDetailBlock(QVMSMVCell::classInfo(), [weak](const std::any&, const std::any&, const IP&) {
        auto page = weak.lock();
        if (!page) return;
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_tj3");
        page->pushToH5(kSMVPagePath);
    });
}

void QVMZOQHomeViewController::fixedTermTapped(const std::any& row) {
    auto model = rowModel(row);
    // A row with no product opens nothing.
    if (!model || !model->queryModel) return;
    pushWebPage(QVMQueryViewController::detailURL(model->queryModel->queryId));
}

void QVMZOQHomeViewController::fundTapped(const std::any& row, Detail n) {
    auto model = rowModel(row);
    if (!model || !n) return;
    // The event number is the 1-based position, so n = 0 logs "zoq_click_sy_jjtj1". The event is
    // logged before the position is checked against fundList.
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_jjtj" + std::to_string(static_cast<long>(*n) + 1));
    if (auto fund = element(model->fundList, n)) pushWebPage(fundpages::archiveURL(fund->fundCode));
}

void QVMZOQHomeViewController::headingTapped(const std::any& row) {
    // Heading rows carry a QVMLRModel instead of the home model. A missing number, or any value
    // other than the two headings, does nothing.
    auto heading = rowModel<QVMLRModel>(row);
    if (!heading || !heading->number) return;
    if (*heading->number == QVMLRModel::kFundsHeading) {
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_jj_more");
        showWealthList(true);
    } else if (*heading->number == QVMLRModel::kFixedTermHeading) {
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_tpk_more");
        showWealthList(false);
    }
}

void QVMZOQHomeViewController::entryTapped(const std::any& row, Detail n) {
    auto model = rowModel(row);
    if (!n) return;
    // Slots are numbered from 1, so slot 1 matches entries[0].
    const long slot = static_cast<long>(*n);
    const auto& entries = model ? model->fnDetailArray : std::vector<std::shared_ptr<QVMFNDetailModel>>{};
    if (entries.size() != QVMFNCell::kSlots) {
        // No list, or not four entries: the slots are the fixed entries.
        switch (slot) {
        case 1:
            oneLocalClickAction();
            break;
        case 2:
            twoLocalClickAction();
            break;
        case 3:
            threeLocalClickAction();
            break;
        case 4:
            HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_ks");
            // The fixed fourth entry is the only one built from the API base and a path.
            webViewWithContentUrl(QVMConfig::apiBase() + kFourthEntryPath);
            break;
        default:
            break;
        }
        return;
    }
    const auto entry = element(entries, *n - 1);
    if (!entry) return;
    // A served entry runs its slot's native action only when its type matches that slot. Type "h5"
    // opens its linkUrl, and any other type does nothing. For example, slot 2 with type "tpk" is
    // ignored.
    const bool h5 = entry->type == "h5";
    switch (slot) {
    case 1:
        if (entry->type == "tpk")
            oneLocalClickAction();
        else if (h5)
            webViewWithContentUrl(entry->linkUrl);
        break;
    case 2:
        if (entry->type == "jijin")
            twoLocalClickAction();
        else if (h5)
            webViewWithContentUrl(entry->linkUrl);
        break;
    case 3:
        if (entry->type == "zn")
            threeLocalClickAction();
        else if (h5)
            webViewWithContentUrl(entry->linkUrl);
        break;
    case 4:
        // Slot 4 has no native action, so only an "h5" entry does anything here.
        if (!h5) break;
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_ks");
        webViewWithContentUrl(entry->linkUrl);
        break;
    default:
        break;
    }
}

void QVMZOQHomeViewController::noticeTapped(const std::any& row, Detail n) {
    auto model = rowModel(row);
    auto notice = model ? element(model->adsArray, n) : nullptr;
    if (!notice) return;
    // The notice is marked read before its link is checked, so a notice with no target still stops
    // counting as unread.
    QVMSqliteManager::sharedManager()->readAdsWithModel(*notice);
    if (ZOQADImageModel::isNone(notice->url)) return;
    HTObservePointRecoder::recorderStatusWithKey("zoq_clic_sy_xx2");
    pushWebPage(notice->url);
}

void QVMZOQHomeViewController::bannerTapped(const std::any& row, Detail n) {
    auto model = rowModel(row);
    auto banner = model ? element(model->wheelArray, n) : nullptr;
    if (!banner || ZOQADImageModel::isNone(banner->picLink)) return;
    // The page is pushed first, then the 1-based banner event is logged; n is known to be set
    // because element found a banner.
    pushWebPage(banner->picLink);
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_sybanner_" + std::to_string(static_cast<long>(*n) + 1));
}

void QVMZOQHomeViewController::recommendTapped(const std::any& product, Detail n) {
    if (!n) return;
    // For a new-product tap the payload is the product's JSON. When it is missing or not that
    // type, the detail URL is built with an empty id.
    if (*n == QVMRecommendCell::kNewQueryTap) {
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_tj1");
        const auto* dictionary = std::any_cast<std::shared_ptr<const nlohmann::json>>(&product);
        const std::string encryptId = dictionary && *dictionary ? fnd::jsonString(**dictionary, "encryptId") : "";
        pushWebPage(QVMQueryViewController::detailURL(encryptId));
    } else if (*n == QVMRecommendCell::kSMVTap) {
        HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_tj2");
        pushToH5(kSMVPagePath);
    }
}

void QVMZOQHomeViewController::oneLocalClickAction() {
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_tpk");
    showWealthList(false);
}

void QVMZOQHomeViewController::twoLocalClickAction() {
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_jijin");
    showWealthList(true);
}

void QVMZOQHomeViewController::threeLocalClickAction() {
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_sy_zn");
    if (auto tabs = tabBarController()) tabs->setSelectedIndex(kRoboTab);
}

void QVMZOQHomeViewController::showWealthList(bool funds) {
    auto tabs = tabBarController();
    // Needs at least two tabs before it selects the wealth tab.
    if (!tabs || tabs->viewControllers().size() <= kWealthTab) return;
    tabs->setSelectedIndex(kWealthTab);
    // Only the wealth tab's own screen answers the call: its stack goes back to it first.
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[kWealthTab]);
    if (!nav || nav->viewControllers().empty()) return;
    // Pops without animation so the wealth tab's root screen is on top before its list is
    // switched.
    if (nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
    // If the root is not the finance screen, the tab is still selected but its list stays as it
    // was.
    auto wealth = std::dynamic_pointer_cast<QVMFinanceComponentViewController>(nav->viewControllers().front());
    if (!wealth) return;
    if (funds)
        wealth->turnToFundState();
    else
        wealth->turnToQueryState();
}

void QVMZOQHomeViewController::pushScreen(const ui::ViewControllerPtr& screen) {
    // Pushed screens hide the tab bar. With no navigation controller, nothing is pushed.
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}
