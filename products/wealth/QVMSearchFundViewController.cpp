/*
 * Runs the fund search screen: it puts a QVMSearchView into the navigation bar, asks for the hot
 * list on load, and sends a new request on every editing event. A non-empty field sends a code
 * search and an empty one asks for the hot list again. Every request takes a ticket from the
 * shared requests_, so only the newest reply is applied. That reply sets chooseStateIndex and
 * dataArray together before reloading. In state 0 row 0 is a head row, so items sit one row lower.
 * A tap opens the fund's archive page.
 */
#include "products/wealth/QVMSearchFundViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/services/HTObservePointRecoder.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TableView.h"
#include "products/home/QVMFundModel.h"
#include "products/wealth/QVMFinanceHandler.h"
#include "products/wealth/QVMFundPages.h"
#include "products/wealth/QVMSearchDefaultCell.h"
#include "products/wealth/QVMSearchFundModel.h"
#include "shell/widgets/LoadingStateView.h"

FND_REGISTER_CLASS(QVMSearchFundViewController);

namespace {

// Height of the search view's frame inside the navigation bar.
constexpr double kBarHeight = 44;
// The events of the first three hot funds.
const char* const kHotRowEvents[] = {"zoq_luru_jjss_1", "zoq_luru_jjss_2", "zoq_luru_jjss_3"};

} // namespace

std::shared_ptr<QVMSearchFundViewController> QVMSearchFundViewController::create() {
    return std::make_shared<QVMSearchFundViewController>();
}

QVMSearchFundViewController::~QVMSearchFundViewController() { leaveNavigationBar(); }

// Callbacks capture this weak pointer, so a closed screen is not kept alive and its late replies
// are skipped.
std::weak_ptr<QVMSearchFundViewController> QVMSearchFundViewController::weakScreen() {
    return std::static_pointer_cast<QVMSearchFundViewController>(self());
}

// The list starts empty in state 0 with answered_ false, so the first layout shows only the head
// row and no "no data" view until a reply comes.
void QVMSearchFundViewController::viewDidLoad() {
    QVMListTableViewController::viewDidLoad();
    chooseStateIndex = 0;
    dataArray.clear();
    tableView->setBackgroundColor(ui::Color::whiteColor());
    createSearchView();
    showHeader(false);
    showFooter(false);
    QVMSearchDefaultCell::registerWithTableView(*tableView);
    getHotSearch();
}

void QVMSearchFundViewController::createSearchView() {
    // If loading fails, nothing else is wired, and every other method checks searchView before
    // using it.
    searchView = ui::InterfaceFile::loadView<QVMSearchView>(QVMSearchView::kInterfaceFile, self());
    if (!searchView) return;
    searchView->setFrame(ui::Rect(0, 0, gfx::Screen::main()->size().width, kBarHeight));
    // With no navigation controller the view is not placed now; viewWillAppear adds it later once
    // it has no superview.
    if (auto nav = navigationController()) nav->navigationBar()->addSubview(searchView);
    navigationItem()->setHidesBackButton(true);
    // The base screen's back item would sit over the field's first characters.
    hideLeftItemButton();
    auto me = weakScreen().lock();
    // The screen is both delegates; searchDelegate is a weak pointer, so the view does not keep
    // the screen alive.
    searchView->searchDelegate = std::static_pointer_cast<QVMSearchViewTextFieldDelegate>(me);
    searchView->searchField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    auto weak = weakScreen();
    std::weak_ptr<ui::TextField> field = searchView->searchField;
    // Every editing event calls changingTextField through weak references, so neither a closed
    // screen nor a dropped field is touched.
    searchView->searchField->addTarget(self(), "changingTextField", ui::ControlEventAllEditingEvents,
                                       [weak, field] {
                                           auto screen = weak.lock();
                                           auto f = field.lock();
                                           if (screen && f) screen->changingTextField(*f);
                                       });
}

void QVMSearchFundViewController::viewWillAppear(bool animated) {
    QVMListTableViewController::viewWillAppear(animated);
    if (!searchView) return;
    // Back from a page pushed above: the bar is this screen's again.
    if (!searchView->superview())
        if (auto nav = navigationController()) nav->navigationBar()->addSubview(searchView);
    searchView->setHidden(false);
    searchView->searchField->setUserInteractionEnabled(true);
    searchView->searchField->becomeFirstResponder();
}

// The view stays a subview of the bar while covered; only viewDidDisappear, once off the stack, or
// the destructor removes it.
void QVMSearchFundViewController::viewWillDisappear(bool animated) {
    QVMListTableViewController::viewWillDisappear(animated);
    if (!searchView) return;
    searchView->setHidden(true);
    searchView->searchField->setUserInteractionEnabled(false);
}

void QVMSearchFundViewController::viewDidDisappear(bool animated) {
    QVMListTableViewController::viewDidDisappear(animated);
    // Closed, not covered: the shared bar keeps nothing of this screen.
    auto nav = navigationController();
    const bool onStack = nav && std::find(nav->viewControllers().begin(), nav->viewControllers().end(), self()) !=
                                    nav->viewControllers().end();
    if (!onStack) leaveNavigationBar();
}

void QVMSearchFundViewController::leaveNavigationBar() {
    if (searchView && searchView->superview()) searchView->removeFromSuperview();
}

// --- requests

void QVMSearchFundViewController::getHotSearch() {
    auto weak = weakScreen();
    // Hot and search requests share requests_, so a hot reply is dropped once any later search was
    // sent, and the other way round.
    auto ticket = requests_.issue();
    QVMFinanceHandler::searchDefaultHotSearchWithblock(
        [weak, ticket](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            auto screen = weak.lock();
            // An error or an outdated reply changes nothing; the rows shown stay as they were.
            if (!screen || error || !ticket.isLatest()) return;
            screen->doWithHotSearchResponseData(reply);
        });
}

void QVMSearchFundViewController::searchFundSearch(const std::string& text) {
    auto weak = weakScreen();
    auto ticket = requests_.issue();
    QVMFinanceHandler::searchFundWithKey(
        text, [weak, ticket](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            auto screen = weak.lock();
            if (!screen || error || !ticket.isLatest()) return;
            screen->doWithSearchFundResponseData(reply);
        });
}

void QVMSearchFundViewController::doWithHotSearchResponseData(const nlohmann::json& reply) {
    // A non-zero retcode returns before anything changes, including the refresh controls.
    if (fnd::jsonInteger(reply, "retcode") != 0) return;
    endRefresh();
    if (tableView && tableView->refreshFooter()) tableView->refreshFooter()->removeFromSuperview();
    // A missing data object or list hands arrayFromJSON a null JSON value instead of an array.
    const nlohmann::json* data = reply.is_object() ? fnd::jsonObject(reply, "data") : nullptr;
    const nlohmann::json* list = data ? fnd::jsonArray(*data, "list") : nullptr;
    auto funds = QVMFundModel::arrayFromJSON(list ? *list : nlohmann::json());
    // The state goes with the list it describes, so a tap reads what the rows show.
    chooseStateIndex = 0;
    dataArray.assign(funds.begin(), funds.end());
    answered_ = true;
    tableView->reloadData();
}

// No retcode is checked here; any reply that passed the ticket switches the screen to state 1,
// even one without CodeData.
void QVMSearchFundViewController::doWithSearchFundResponseData(const nlohmann::json& reply) {
    const nlohmann::json* data = reply.is_object() ? fnd::jsonObject(reply, "data") : nullptr;
    const nlohmann::json* codes = data ? fnd::jsonArray(*data, "CodeData") : nullptr;
    auto hits = QVMSearchFundModel::arrayFromJSON(codes ? *codes : nlohmann::json());
    chooseStateIndex = 1;
    dataArray.assign(hits.begin(), hits.end());
    answered_ = true;
    tableView->reloadData();
}

// The branch is chosen from the text at event time. Example: typing "0" then "00" quickly posts
// two searches, and only the reply to the second is applied.
void QVMSearchFundViewController::changingTextField(ui::TextField& field) {
    auto weak = weakScreen();
    std::weak_ptr<ui::TextField> weakField = std::static_pointer_cast<ui::TextField>(field.self());
    if (!field.text().empty()) {
        // The text as it is when the task runs.
        fnd::MainQueue::async([weak, weakField] {
            auto screen = weak.lock();
            auto f = weakField.lock();
            if (screen && f) screen->searchFundSearch(f->text());
        });
    } else {
        fnd::MainQueue::async([weak] {
            if (auto screen = weak.lock()) screen->getHotSearch();
        });
    }
}

// Reached from the view's cancel button through searchDelegate; the keyboard is dismissed before
// the pop.
void QVMSearchFundViewController::cancelButtonClick() {
    resignKeyBoard();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void QVMSearchFundViewController::resignKeyBoard() {
    if (searchView) searchView->searchField->resignFirstResponder();
}

// --- table

std::shared_ptr<BaseModel> QVMSearchFundViewController::itemAt(int row) const {
    // Example: in state 0, row 0 gives index -1 and so no item, and row 1 gives dataArray[0]; in
    // state 1, row 0 gives dataArray[0].
    const int index = chooseStateIndex == 0 ? row - 1 : row;
    if (index < 0 || size_t(index) >= dataArray.size()) return nullptr;
    return dataArray[size_t(index)];
}

int QVMSearchFundViewController::numberOfSections(ui::TableView& table) {
    // "Nothing found" answers a search: before the first reply the list is
    // merely not there yet.
    if (dataArray.empty() && answered_)
        showLoadingStateView(LoadingStateFundSearchNoData, table.frame(), nullptr);
    else
        removeLoadingStateView();
    // There is always one section; the loading-state view is shown or removed as a side effect of
    // this query.
    return 1;
}

int QVMSearchFundViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Example: 5 hot funds give 6 rows with the head row; 5 search hits give 5 rows.
    return int(dataArray.size()) + (chooseStateIndex == 0 ? 1 : 0);
}

std::optional<double> QVMSearchFundViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    if (chooseStateIndex == 0 && indexPath.row == 0) return QVMSearchDefaultCell::cellHeaderHeight();
    return QVMSearchDefaultCell::cellHeight();
}

std::optional<double> QVMSearchFundViewController::heightForHeaderInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

std::optional<double> QVMSearchFundViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

std::shared_ptr<ui::TableViewCell> QVMSearchFundViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    auto cell = QVMSearchDefaultCell::cellForRowAtIndexPath(indexPath, table);
    if (!cell) return nullptr;
    // Cells are reused, so the key is cleared first; only search rows set it again further down.
    cell->key.reset();
    if (chooseStateIndex == 0 && indexPath.row == 0) {
        cell->changeToHeadStyle();
        cell->searchDefaultLabel->setText(kHeadTitle);
        cell->searchDefaultLabel->setTextAlignment(gfx::TextAlignment::Center);
        cell->hidenBottomLine();
        return cell;
    }
    auto item = itemAt(indexPath.row);
    if (chooseStateIndex == 0) {
        cell->changeToDefaultStyle();
        // Only a fund of the hot list shows here; anything else leaves the row blank.
        auto fund = std::dynamic_pointer_cast<QVMFundModel>(item);
        cell->searchDefaultLabel->setText(fund ? fund->fundName : "");
        cell->searchDefaultLabel->setTextAlignment(gfx::TextAlignment::Center);
        cell->hidenBottomLine();
        return cell;
    }
    cell->changeToSearchDefaultStyle();
    // Cleared first because configWithModel returns without writing when the item is not a search
    // hit.
    cell->searchDefaultLabel->setText("");
    // Without a search view the key is empty, and an empty key marks nothing.
    cell->key = searchView ? searchView->searchField->text() : std::string();
    cell->configWithModel(item);
    return cell;
}

void QVMSearchFundViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    auto item = itemAt(indexPath.row);
    std::string code;
    // A search hit gives its code and a hot fund its fundCode; with no item, as on the head row,
    // nothing happens.
    if (auto hit = std::dynamic_pointer_cast<QVMSearchFundModel>(item)) {
        code = hit->code;
    } else if (auto fund = std::dynamic_pointer_cast<QVMFundModel>(item)) {
        code = fund->fundCode;
        // Hot rows 1 to 3 record kHotRowEvents[0] to [2]; the head row takes row 0, so row 1 is
        // the first fund.
        if (indexPath.row >= 1 && indexPath.row <= 3)
            HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(kHotRowEvents[indexPath.row - 1]);
    } else {
        return;  // the head row
    }
    pushWebPage(fundpages::archiveURL(code));
}
