/*
 * Builds the four tabs, each a root screen from subControllers inside its own
 * QVMNavigationController with an item from tabs(). On load it subscribes to push, version and
 * web-exit notifications, holding itself weakly and keeping the tokens in observers_, and
 * refreshes the account when logged in. The home pop-over is created on the first requestAD and
 * reused after that. Selecting a tab records its analytics key.
 */
#include "shell/app/QVMTabBarController.h"

#include <any>

#include <nlohmann/json.hpp>

#include "core/network/QVMNetworkClient.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMPushService.h"
#include "core/services/QVMVersionCheckService.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/login/QVMLoginViewController.h"
#include "mine/page/QVMMineViewController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "products/home/QVMZOQHomeViewController.h"
#include "products/robo/QVMRoboAdvisorViewController.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "shell/advert/QVMHomePopoverAdvert.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/QVMAlertController.h"

FND_REGISTER_CLASS(QVMTabBarController);

namespace {


// The object of a notification: its text, or (from the bridge) its JSON.
std::string textObject(const fnd::Notification& n) {
    // The pointer form of any_cast returns null on a type mismatch, so any other object gives an
    // empty string.
    if (auto s = std::any_cast<std::string>(&n.object)) return *s;
    if (auto j = std::any_cast<nlohmann::json>(&n.object); j && j->is_string()) return j->get<std::string>();
    return {};
}

// Must follow the order of tabs() and subControllers(); index 3 and beyond map to the mine screen.
const fnd::ClassInfo& rootClass(size_t index) {
    switch (index) {
    case 0: return QVMZOQHomeViewController::classInfo();
    case 1: return QVMFinanceComponentViewController::classInfo();
    case 2: return QVMRoboAdvisorViewController::classInfo();
    default: return QVMMineViewController::classInfo();
    }
}

} // namespace

const std::vector<QVMTabBarController::Tab>& QVMTabBarController::tabs() {
    // Built once, on first use.
    static const std::vector<Tab> t = {
        {"首页", "dh_home", "dh_home_select", "zoq_click_sy"},
        {"理财", "dh_mmm", "dh_mmm_selected", "zoq_click_licai"},
        {"智能", "dh_intelligency", "dh_intelligency_select", "zoq_click_zn"},
        {"我的", "dh_my", "dh_my_select", "zoq_click_wode"},
    };
    return t;
}

QVMTabBarController::QVMTabBarController() = default;
QVMTabBarController::~QVMTabBarController() = default;

std::shared_ptr<QVMTabBarController> QVMTabBarController::create() {
    auto tab = std::make_shared<QVMTabBarController>();
    // The controller is its own delegate so that it receives didSelectViewController.
    tab->setDelegate(tab);
    return tab;
}

std::vector<ui::ViewControllerPtr> QVMTabBarController::subControllers() {
    return {std::make_shared<QVMZOQHomeViewController>(), QVMFinanceComponentViewController::create(),
            std::make_shared<QVMRoboAdvisorViewController>(), std::make_shared<QVMMineViewController>()};
}

std::vector<ui::ViewControllerPtr> QVMTabBarController::tabBarControllers() {
    std::vector<ui::ViewControllerPtr> navs;
    auto roots = subControllers();
    // tabs() is indexed with each root's position, so both lists must have the same length, four
    // each here.
    for (size_t i = 0; i < roots.size(); ++i) {
        const auto& tab = tabs()[i];
        // Items drawn untinted in their own colours, set on the root screen.
        roots[i]->setTabBarItem(std::make_shared<ui::TabBarItem>(tab.title, gfx::Image::named(tab.image),
                                                                  gfx::Image::named(tab.selectedImage)));
        navs.push_back(QVMNavigationController::create(roots[i]));
    }
    return navs;
}

void QVMTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    setViewControllers(tabBarControllers());
    ui::TabBarItem::appearance().setSelectedTitleColor(ext::colorWithHEX(0x64738E));

    // Observers end with this controller: a fresh one is built after an idle logout.
    auto center = fnd::NotificationCenter::defaultCenter();
    auto weak = weakSelf();
    observers_.push_back(center->addObserver(QVMPushService::kPushH5MessageNotification, [weak](const fnd::Notification& n) {
        if (auto s = weak.lock()) s->pushToH5(textObject(n));
    }));
    observers_.push_back(center->addObserver(QVMVersionCheckService::kVersionRiseNotification,
                                             [weak](const fnd::Notification& n) {
                                                 if (auto s = weak.lock()) s->versionRise(textObject(n));
                                             }));
    observers_.push_back(center->addObserver(QVMVersionCheckService::kMustVersionUpdateNotification,
                                             [weak](const fnd::Notification& n) {
                                                 if (auto s = weak.lock()) s->mustVersionRise(textObject(n));
                                             }));
    observers_.push_back(center->addObserver(kExitWebViewNotification, [weak](const fnd::Notification& n) {
        if (auto s = weak.lock()) s->H5ChangeToTabbarSelect(n.info());
    }));

    // Logged-out users load no account info until they log in.
    if (QVMUser::sharedUser()->isLogin()) getAccountInfo();
}

void QVMTabBarController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // An opaque bar, so the content is laid out again to end above it.
    tabBar()->setTranslucent(false);
    // The tab's screen ends above the now opaque bar.
    layoutContent();
}

void QVMTabBarController::didSelectViewController(ui::TabBarController&, const ui::ViewControllerPtr& vc) {
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(vc);
    // A tab that is not a navigation controller is taken as its own top screen.
    auto top = nav ? nav->topViewController() : vc;
    if (!top) return;
    // Only a root on top counts: a pushed screen records nothing.
    for (size_t i = 0; i < tabs().size(); ++i)
        if (top->isMemberOfClass(rootClass(i)))
            HTObservePointRecoder::sharedRecoder()->recoderstatusWithKey(std::string(tabs()[i].analyticsKey));
}

void QVMTabBarController::getAccountInfo() {
    QVMMyHandler::getAccountInfoWithBlock([](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
        if (error) {
            // Only a refusal by the server (a result code it sent) ends the
            // session; a transport failure (no network at start-up), an empty
            // or unreadable reply (-1000) keeps it.
            if (error->domain == QVMNetworkClient::kResponseErrorDomain && error->code != QVMNetworkClient::kNoResultCode)
                QVMUser::sharedUser()->quitLogin();
            return;
        }
        // On success the overview is applied, with error empty.
        QVMMyHandler::applyAccountOverview(reply, error);
    });
}

void QVMTabBarController::doWithResponseData(const nlohmann::json& reply) {
    QVMMyHandler::applyAccountOverview(reply, std::nullopt);
}

// --- the home pop-over

void QVMTabBarController::requestAD() {
    // Created once, with a weak link back, then reused for every request.
    if (!popover_) popover_ = QVMHomePopoverAdvert::create(weakSelf());
    popover_->requestAD();
}

std::shared_ptr<ZOQAirAdView> QVMTabBarController::adView() const {
    return popover_ ? popover_->adView() : nullptr;
}

// --- notifications

void QVMTabBarController::pushToH5(const std::string& url) {
    auto page = QVMBaseWebViewController::initWithString(url);
    page->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

std::string QVMTabBarController::appStoreURL() {
    // The setting when present, else the built-in store URL.
    return fnd::Settings::get(kAppStoreURLSetting, kDefaultAppStoreURL);
}

void QVMTabBarController::openStorePage() { ui::Application::sharedApplication()->openURL(appStoreURL()); }

void QVMTabBarController::versionRise(const std::string& description) {
    auto weak = weakSelf();
    auto alert = QVMAlertController::alertWithTitle(
        "", description, "取消", [](const std::string&) {}, {"确定"}, [weak](long) {
            if (auto s = weak.lock()) s->openStorePage();
        });
    presentViewController(alert, true);
}

void QVMTabBarController::mustVersionRise(const std::string& description) {
    auto weak = weakSelf();
    // One button only, which opens the store page.
    auto alert = QVMAlertController::alertWithTitle("", description, "确定", [weak] {
        if (auto s = weak.lock()) s->openStorePage();
    });
    presentViewController(alert, true);
}

void QVMTabBarController::H5ChangeToTabbarSelect(const nlohmann::json& object) {
    // A non-object is ignored; a "target" of "fintech" selects index 2, the third tab.
    if (!object.is_object()) return;
    auto target = object.value("target", nlohmann::json());
    if (target.is_string() && target.get<std::string>() == "fintech") changeToIndex(2);
}

void QVMTabBarController::showLoginViewController(Block success) {
    auto login = std::make_shared<QVMLoginViewController>();
    // The block is moved onto the login screen, which is shown modally inside its own navigation
    // stack.
    login->loginSuccessBlock = std::move(success);
    presentViewController(QVMNavigationController::create(login), true);
}
