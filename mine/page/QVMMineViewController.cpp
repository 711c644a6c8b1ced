/*
 * Runs the mine tab. On each appearance it picks the logged-in or logged-out table header, loads
 * the asset summary and the footer advert, and turns taps from the bar, headers, rows and footer
 * into pushes or H5 pages. The table, headers, footer and QVMMineProtocol are built lazily and
 * share one asset model, which setAssetModel keeps equal between page and protocol. Callbacks hold
 * the page weakly, except the summary and advert answers, which keep it until they are applied. H5
 * entries pass a gate of login, then certification, then the page; a logout notification clears
 * the figures.
 */
#include "mine/page/QVMMineViewController.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineAssetInfoView.h"
#include "mine/page/QVMMineCellButton.h"
#include "mine/page/QVMMineFooterview.h"
#include "mine/page/QVMMineLayout.h"
#include "mine/page/QVMMineLoginedView.h"
#include "mine/page/QVMMineNavigationView.h"
#include "mine/page/QVMMineProtocol.h"
#include "mine/page/QVMMineUnLoginView.h"
#include "mine/assets/QVMAssetHandler.h"
#include "mine/personal/QVMMinePlatformViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMSubsidySettingViewController.h"
#include "shell/advert/QVMShadeGuideView.h"
#include "shell/advert/ZOQADImageModel.h"

FND_REGISTER_CLASS(QVMMineViewController);

namespace {

// Heights at 667 points, scaled with the screen.
constexpr double kUnLoginHeight = 168;
constexpr double kFooterHeight = 110;
// Used unscaled for the bar view's frame, which gives 64 − 20 = 44-point side buttons.
constexpr double kNavigationHeight = 64;
constexpr uint32_t kBackground = 0xF2F2F2;

// An advert link worth taking: present, neither "#" nor empty.
bool isRealLink(const std::optional<std::string>& link) { return link && !ZOQADImageModel::isNone(*link); }

} // namespace

const std::vector<QVMMineViewController::ProductEntry>& QVMMineViewController::productEntries() {
    // Matched by title in didPressedFinanceProduct, where the first equal title wins. Each entry
    // supplies the H5 path and the event key recorded before it opens.
    static const std::vector<ProductEntry> entries = {
        {"恒岚计", "/m/tpk/account/account.do", "zoq_click_zc_tpk"},
        {"周汐计", "/m/smv/account/smvaccount.do", "zoq_click_zc_smv"},
        {"基金", "/m/fjq/myfund.do", "zoq_click_zc_jj"},
    };
    return entries;
}

// --- life cycle

void QVMMineViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // The tab keeps its own title ("我的"); the bar shows the page's.
    navigationItem()->setTitle(kTitle);
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    // The table is added before layoutPageSubviews pins it to the page's view.
    view()->addSubview(tableView());
    setupRefreshHeader();
    layoutPageSubviews();

    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // showOnce may return null, and then nothing is kept or wrapped.
    guideView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, kShadeShowedKey);
    if (guideView_) {
        // The overlay is kept while it shows.
        guideView_->dismissBlock = [weak, remember = std::move(guideView_->dismissBlock)] {
            if (remember) remember();
            // The overlay's own block runs first, then the page drops its reference. The page is
            // captured weakly so the overlay does not keep it alive.
            if (auto page = weak.lock()) page->guideView_ = nullptr;
        };
    }

    // The returned token is kept for as long as the page is. The closure holds the page weakly, so
    // a notification after the page is gone does nothing.
    logoutObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMUser::kLogOutNotification, [weak](const fnd::Notification&) {
            if (auto page = weak.lock()) page->cleanData();
        });
}

void QVMMineViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // The left item's icon follows the login state at this moment.
    showNavigationLeftButton();
    if (QVMUser::sharedUser()->isLogin()) {
        // The figures of the last load until this one answers.
        setTableHeader(loginedView());
        // 0 means the logged-in image on the bar view's left button; showLoggedOut sets 1.
        navigationView()->setButtonType(0);
        loadUIData();
    } else {
        showLoggedOut();
    }
    // The advert is requested on every appearance, whatever the login state.
    requestAd();
}

void QVMMineViewController::viewDidDisappear(bool animated) {
    QVMBaseViewController::viewDidDisappear(animated);
    // The navigation bar is shown again, without animation, for whatever page comes next.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // The strip is closed whenever the page is off screen.
    const auto& arrow = loginedView()->assetInfoView()->arrowButton();
    // A selected arrow means the strip is open. The press handler closes it, and its completion
    // flips the arrow back to unselected.
    if (arrow->isSelected()) didPressedArrowButton(arrow);
}

void QVMMineViewController::cleanData() {
    // An answer on its way belongs to the user who has just left, and the
    // next user sees none of this one's figures.
    summary_.invalidate();
    endRefresh();
    // Passing null clears the protocol's copy too, so the rows lose their holdings.
    setAssetModel(nullptr);
    // Reset only a header that has been built; a header made later starts blank anyway.
    if (loginedView_) loginedView_->reset();
    // A logout while the page shows (a session the service refused to renew)
    // shows the logged-out page at once, not zeros under the logged-in header.
    if (isViewLoaded()) {
        showNavigationLeftButton(false);
        showLoggedOut();
    } else if (tableView_) {
        tableView_->reloadData();
    }
}

void QVMMineViewController::showLoggedOut() {
    setTableHeader(unLoginView());
    navigationView()->setButtonType(1);
    // Clears the model here as well, so the rows never show holdings under the logged-out header.
    setAssetModel(nullptr);
    tableView()->reloadData();
}

// --- views

const std::shared_ptr<QVMMineNavigationView>& QVMMineViewController::navigationView() {
    if (!navigationView_)
        navigationView_ =
            QVMMineNavigationView::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, kNavigationHeight));
    return navigationView_;
}

const std::shared_ptr<ui::TableView>& QVMMineViewController::tableView() {
    if (!tableView_) {
        // Made with an empty frame, because layoutPageSubviews sizes it with constraints.
        tableView_ = ui::TableView::create(ui::Rect(), ui::TableViewStyle::Plain);
        tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        tableView_->setShowsVerticalScrollIndicator(false);
        tableView_->setBackgroundColor(ext::colorWithHEX(kBackground));
        // One protocol object serves as both delegate and data source. The page holds it strongly
        // through protocol_.
        tableView_->setDelegate(protocol());
        tableView_->setDataSource(protocol());
        tableView_->setTableFooterView(footerView());
    }
    return tableView_;
}

const std::shared_ptr<QVMMineLoginedView>& QVMMineViewController::loginedView() {
    if (!loginedView_) {
        loginedView_ = QVMMineLoginedView::create(
            ui::Rect(0, 0, gfx::Screen::main()->size().width, QVMMineLoginedView::closedHeight()));
        std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
        const auto& arrow = loginedView_->assetInfoView()->arrowButton();
        std::weak_ptr<ui::Button> weakArrow = arrow;
        // The target holds both the page and the arrow weakly, so the header's own button does not
        // keep either alive.
        arrow->addTarget(self(), "didPressedArrowButton:", ui::ControlEventTouchUpInside, [weak, weakArrow] {
            auto screen = weak.lock();
            auto button = weakArrow.lock();
            if (screen && button) screen->didPressedArrowButton(button);
        });
    }
    return loginedView_;
}

const std::shared_ptr<QVMMineUnLoginView>& QVMMineViewController::unLoginView() {
    if (!unLoginView_) {
        const auto size = gfx::Screen::main()->size();
        unLoginView_ = QVMMineUnLoginView::create(ui::Rect(0, 0, size.width, mine_layout::scaledHeight(kUnLoginHeight)));
        std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
        unLoginView_->tapHeaderImageBlock = [weak] {
            // Login is shown with nothing to continue to, so the login screen is only dismissed
            // afterwards.
            if (auto screen = weak.lock()) screen->showLogin({});
        };
    }
    return unLoginView_;
}

const std::shared_ptr<QVMMineFooterview>& QVMMineViewController::footerView() {
    if (!footerView_) {
        const auto size = gfx::Screen::main()->size();
        footerView_ = QVMMineFooterview::create(ui::Rect(0, 0, size.width, mine_layout::scaledHeight(kFooterHeight)));
        std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
        footerView_->tapAdImageBlock = [weak] {
            auto screen = weak.lock();
            // A tap before any advert arrived, or with a "#" or empty link, does nothing.
            if (screen && isRealLink(screen->adPicLink_)) screen->openAdUrl(*screen->adPicLink_);
        };
    }
    return footerView_;
}

const std::shared_ptr<QVMMineProtocol>& QVMMineViewController::protocol() {
    if (!protocol_) {
        protocol_ = std::make_shared<QVMMineProtocol>();
        // The protocol holds the page weakly, while the page holds the protocol strongly.
        protocol_->controller = std::static_pointer_cast<QVMMineViewController>(self());
    }
    return protocol_;
}

void QVMMineViewController::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::ViewPtr table = constrained(tableView());
    ui::LayoutConstraint::activateConstraints({
        equal(table, A::Top, view()),
        equal(table, A::Left, view()),
        equal(table, A::Bottom, view()),
        equal(table, A::Right, view()),
    });
}

void QVMMineViewController::setTableHeader(const ui::ViewPtr& header) { tableView()->setTableHeaderView(header); }

void QVMMineViewController::setAssetModel(std::shared_ptr<QVMAssetModel> model) {
    assetModel_ = std::move(model);
    // Every model change goes through here, which keeps the protocol's pointer equal to the
    // page's.
    protocol()->assetModel = assetModel_;
}

// --- loading

void QVMMineViewController::setupRefreshHeader() {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // A pull to refresh reloads both the summary and the advert.
    tableView()->setRefreshHeader(ui::RefreshHeader::create([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        screen->loadUIData();
        screen->requestAd();
    }));
}

void QVMMineViewController::endRefresh() {
    // Before the table exists there is no refresh to end.
    if (!tableView_) return;
    const auto& header = tableView_->refreshHeader();
    // Only a refresh that is running is ended, so calling this twice is harmless.
    if (header && header->isRefreshing()) header->endRefreshing();
}

void QVMMineViewController::loadUIData() {
    // Logged out: stop any refresh spinner and show the logged-out header without sending a
    // request.
    if (!QVMUser::sharedUser()->isLogin()) {
        endRefresh();
        setTableHeader(unLoginView());
        return;
    }
    requestDataCompeletionBlock([] {});
}

void QVMMineViewController::requestDataCompeletionBlock(std::function<void()> then) {
    // The answer keeps the page until it has been applied.
    auto screen = std::static_pointer_cast<QVMMineViewController>(self());
    summary_.send([screen, then = std::move(then)](const nlohmann::json& reply, bool succeeded) {
        // The spinner stops on success and on failure alike.
        screen->endRefresh();
        // A failure keeps the last summary.
        if (succeeded) screen->setAssetModel(QVMAssetModel::fromReply(reply));
        const auto& model = screen->assetModel_;
        const std::optional<double> none;
        const auto& header = screen->loginedView();
        // Without a model the four figures are nullopt, which the header shows as zeros.
        if (model)
            header->setSubviewsPropertiesWithTotal(model->total, model->lastIncome, model->totalIncome,
                                                   model->totalTransit);
        else
            header->setSubviewsPropertiesWithTotal(none, none, none, none);
        // The logged-in header is put in place even if the logged-out one was showing.
        screen->setTableHeader(header);
        screen->tableView()->reloadData();
        // The continuation runs last, after the table has reloaded.
        if (then) then();
    });
}

void QVMMineViewController::requestAd() {
    auto screen = std::static_pointer_cast<QVMMineViewController>(self());
    QVMAssetHandler::getMyAdWithBlock(
        [screen](const std::optional<std::string>& picurl, const std::optional<std::string>& piclink) {
            // An advert without a real link is ignored entirely, so the footer keeps its earlier
            // link and image.
            if (!isRealLink(piclink)) return;
            screen->adPicLink_ = piclink;
            screen->adImage_.load(screen->footerView()->adImageView(), picurl.value_or(""), nullptr);
        });
}

// --- bar and header

void QVMMineViewController::showNavigationLeftButton() { showNavigationLeftButton(QVMUser::sharedUser()->isLogin()); }

void QVMMineViewController::showNavigationLeftButton(bool login) {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // Logged in shows the personal icon; logged out shows the platform icon.
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithImage(
        gfx::Image::named(login ? kPersonalIcon : kPlatformIcon), ui::BarButtonItemStyle::Plain, self(),
        "didPressedLeftButton", [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->didPressedLeftButton();
        }));
}

void QVMMineViewController::didPressedLeftButton() {
    // The login state may have changed since the item was set.
    if (QVMUser::sharedUser()->isLogin()) {
        pushHidingBottomBar(std::make_shared<QVMPersonalViewController>());
        return;
    }
    // The platform event is recorded only on the logged-out path.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kPlatformEvent));
    pushHidingBottomBar(std::make_shared<QVMMinePlatformViewController>());
}

void QVMMineViewController::didPressedArrowButton(const std::shared_ptr<ui::Button>& arrow) {
    // A null arrow is ignored.
    if (!arrow) return;
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // The current selection tells the header whether the strip is open. The completion flips the
    // selection and then sets the resized header on the table again.
    loginedView()->setAssetInfoView(arrow->isSelected(), [weak, arrow] {
        arrow->setSelected(!arrow->isSelected());
        if (auto screen = weak.lock()) screen->setTableHeader(screen->loginedView());
    });
}

// --- rows

void QVMMineViewController::didPressedRechargeButton(ui::Control&) { openH5(kRechargePath, std::nullopt); }

// Recharge and withdraw pass through the gate without recording an event.
void QVMMineViewController::didPressedWithdrawButton(ui::Control&) { openH5(kWithdrawPath, std::nullopt); }

// The wallet row records its event before the gate.
void QVMMineViewController::didPressedFJQAction() { openH5(kWalletPath, std::string(kWalletEvent)); }

void QVMMineViewController::setFinanceActions(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons) {
    targetEntries(buttons, "didPressedFinanceProduct:", &QVMMineViewController::didPressedFinanceProduct);
}

void QVMMineViewController::setIntelligenceActions(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons) {
    targetEntries(buttons, "didPressedIntelligenceProduct:", &QVMMineViewController::didPressedIntelligenceProduct);
}

void QVMMineViewController::targetEntries(const std::vector<std::shared_ptr<QVMMineCellButton>>& buttons,
                                          const std::string& action, EntryAction handler) {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    for (const auto& button : buttons) {
        // Null buttons are skipped. The page is captured weakly in each target.
        if (!button) continue;
        button->addTarget(self(), action, ui::ControlEventTouchUpInside, [weak, handler](ui::Control& sender) {
            auto screen = weak.lock();
            // A sender that is not a QVMMineCellButton does nothing.
            auto entry = dynamic_cast<QVMMineCellButton*>(&sender);
            if (screen && entry) ((*screen).*handler)(*entry);
        });
    }
}

void QVMMineViewController::didPressedFinanceProduct(const QVMMineCellButton& button) {
    const std::string& title = button.title();
    // For example, a button titled "基金" opens /m/fjq/myfund.do after recording zoq_click_zc_jj.
    for (const auto& entry : productEntries()) {
        if (title == entry.title) {
            openH5(entry.path, std::string(entry.event));
            return;
        }
    }
    // A title that is neither a product entry nor the robo title does nothing.
    if (title != kRoboTitle) return;
    // The switch as it is at the tap.
    if (QVMRoboAdvisorHandler::shareInstance()->shouldOpen()) {
        openH5(kRoboAccountPath, std::nullopt);
    } else if (auto tabs = tabBarController()) {
        // When the handler says not to open, the tap switches to the robo tab instead, if there is
        // a tab bar controller.
        tabs->setSelectedIndex(kRoboTabIndex);
    }
}

void QVMMineViewController::didPressedIntelligenceProduct(const QVMMineCellButton& button) {
    // Only the parents entry acts; every other title here is ignored.
    if (button.title() != kParentsTitle) return;
    fnd::logf("--%s--", __func__);
    pushHidingBottomBar(std::make_shared<QVMSubsidySettingViewController>());
}

// --- the gate

void QVMMineViewController::openH5(const std::string& path, const std::optional<std::string>& event) {
    // Recorded before any check, so a cancelled login keeps it.
    if (event) HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(*event);
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // A certified account goes straight to the page. An uncertified one is sent to certification,
    // and the page opens only from that step's continuation.
    auto certifiedThenOpen = [weak, path] {
        auto screen = weak.lock();
        if (!screen) return;
        if (QVMAccountInfo::sharedAccount()->isCertificated()) {
            screen->pushToH5(path);
            return;
        }
        screen->showUserAuth([weak, path] {
            if (auto s = weak.lock()) s->pushToH5(path);
        });
    };
    // A logged-out user logs in first. The gate then runs after the login screen is dismissed and
    // goes on to check certification.
    if (QVMUser::sharedUser()->isLogin())
        certifiedThenOpen();
    else
        showLogin(std::move(certifiedThenOpen));
}

void QVMMineViewController::showLogin(std::function<void()> then) {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    showLoginViewController([weak, then = std::move(then)] {
        // The continuation is handed to the dismissal, so it runs once the login screen is
        // dismissed, and only while the page still exists.
        if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true, then);
    });
}

void QVMMineViewController::showUserAuth(std::function<void()> then) {
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    // The first block dismisses and then runs the continuation. The second block only dismisses,
    // so the page never opens from it.
    showUserCertDo(
        [weak, then = std::move(then)] {
            auto screen = weak.lock();
            if (!screen) return;
            // The page opens at once, while the check is still going away.
            screen->dismissViewControllerAnimated(true);
            if (then) then();
        },
        [weak] {
            if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true);
        });
}

void QVMMineViewController::openAdUrl(const std::string& url) {
    // The advert event is recorded before the web page is pushed.
    HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(kAdEvent));
    pushWebPage(url);
}
