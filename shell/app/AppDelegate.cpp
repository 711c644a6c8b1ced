/*
 * Runs the launch and the life of the app's windows. A main window shows a navigation controller
 * wrapping the tab bar controller; over it goes either the guide pages, on the first start of this
 * guide version, or a launch-advert window. The gesture-lock and idle-logout rules then run on the
 * idle time, measured from a time stamp stored under kEnterBackgroundKey when the app goes to the
 * background, terminates or leaves the advert. Each application callback goes to the launch
 * services that QVMLaunchService::answering picks for that Callback. Deferred blocks hold the
 * delegate weakly, so they do nothing once it is gone.
 */
#include "shell/app/AppDelegate.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/services/QVMLaunchService.h"
#include "core/services/QVMPushService.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "core/services/QVMServiceHandler.h"
#include "core/services/QVMUMService.h"
#include "core/services/QVMUMSharedService.h"
#include "core/services/QVMVersionCheckService.h"
#include "core/services/ZOQScriptPatchService.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/TextLayout.h"
#include "platform/net/Reachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMAdvertViewController.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/app/QVMTabBarController.h"
#include "shell/app/UIViewController+Extensive.h"

namespace {

using Callback = QVMLaunchService::Callback;

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

bool hasGesturePassword() { return QVMUser::sharedUser()->hasGesturePassword(); }

// The integer part of a "%f" time stamp; 0 for none or a text that is not one
// (a stored "1e300" included: it is no date).
long long wholeSeconds(const std::string& text) {
    // A missing time stamp counts as zero, which makes idleSeconds measure from the epoch.
    if (text.empty()) return 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // No digits parsed (for example "abc") or a value isRepresentable rejects gives 0 before the
    // cast can overflow; "123.75" gives 123.
    if (end == text.c_str() || !fnd::Date::isRepresentable(v)) return 0;
    return static_cast<long long>(v);
}

} // namespace

// dynamic_pointer_cast yields null when the delegate is of another type; there is also null when
// there is no application.
std::shared_ptr<AppDelegate> AppDelegate::shared() {
    auto app = ui::Application::sharedApplication();
    return app ? std::dynamic_pointer_cast<AppDelegate>(app->delegate()) : nullptr;
}

AppDelegate::~AppDelegate() = default;

long long AppDelegate::idleSeconds() {
    auto stored = defaults()->objectForKey(kEnterBackgroundKey);
    // A missing or non-text entry gives 0, so the result is the whole current time stamp, far past
    // both thresholds. A stored "1000.9" with now at "1700.2" gives 1700 - 1000 = 700, which
    // reaches kLogoutIdleSeconds.
    long long then = stored.is_string() ? wholeSeconds(stored.get<std::string>()) : 0;
    return wholeSeconds(ext::timeStamp(ext::now())) - then;
}

long long AppDelegate::lockIdleSeconds() {
    const auto stored = defaults()->objectForKey(kLockIdleSecondsKey);
    // A missing or non-number preference keeps the 60-second default.
    if (!stored.is_number()) return kLockIdleSeconds;
    const double seconds = stored.get<double>();
    // Only values in [0, 60) are taken, truncated: 5.9 gives 5, while 90 or -1 give 60.
    return seconds >= 0 && seconds < kLockIdleSeconds ? static_cast<long long>(seconds) : kLockIdleSeconds;
}

// --- launch

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application&, const nlohmann::json& options) {
    // A launch past the guide shows the cached advert: its picture decodes
    // on a worker while the steps below run.
    if (defaults()->stringForKey(kGuidPageVersionsKey) == kGuidPageVersion)
        QVMAdvertViewController::decodeCachedPictureAhead();
    // The first screens lay out text: its libraries and fonts load on a
    // worker meanwhile. (After the decode's worker is made: a thread made
    // while a library loads waits for the loader.)
    fnd::GlobalQueue::async([] { gfx::loadTextStack(); });
    // Logging out unregisters from the push server and clears the account info.
    QVMServiceHandler::installLogoutSteps();
    HTObservePointRecoder::recorderStatusWithKey("zoq_click_qidong");
    startMonitorNetworkReachability();
    ZOQScriptPatchService::updateJSScript();
    // Set before setupRootViewController: when no advert is cached, that call reaches
    // showGestureLoginViewController at once, and this flag forces the unlock screen on a fresh
    // launch whatever the idle time.
    isStartFromLaunch_ = true;
    QVMAdvertViewController::requestLaunchAdImage();
    // The window and root controllers must exist before the services start and before the advert
    // notification can arrive.
    setupRootViewController();
    refreshRoboSwitch();

    serviceList_ = {std::make_shared<QVMPushService>(), std::make_shared<QVMUMService>(),
                    std::make_shared<QVMUMSharedService>(), QVMVersionCheckService::create()};
    // Only services answering DidFinishLaunching get the options; the others are kept for later
    // callbacks.
    for (auto& s : QVMLaunchService::answering(serviceList_, Callback::DidFinishLaunching))
        s->didFinishLaunchingWithOptions(options);

    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // The token is kept in advertObserver_; the weak capture stops the observer from keeping the
    // delegate alive.
    advertObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        kAdvertToTabbarNotification, [weak](const fnd::Notification&) {
            if (auto s = weak.lock()) s->changeToTabarController();
        });
    return true;
}

void AppDelegate::startMonitorNetworkReachability() { net::Reachability::shared()->startMonitoring(); }

void AppDelegate::refreshRoboSwitch() { QVMRoboAdvisorHandler::shareInstance()->getRoboAdvisorSwicth([] {}); }

void AppDelegate::buildRoot() {
    // A new tab controller and stack each time: after an idle logout this drops the old screens
    // and their observers.
    tabController_ = QVMTabBarController::create();
    mainNav_ = QVMNavigationController::create(tabController_);
    mainNav_->setNavigationBarHidden(true, false);
    window_->setRootViewController(mainNav_);
}

void AppDelegate::setupRootViewController() {
    window_ = ui::Window::create();
    window_->setBackgroundColor(gfx::Color::whiteColor());
    buildRoot();
    window_->makeKeyAndVisible();

    // The guide runs while the stored version differs from kGuidPageVersion;
    // guideMangerDidDissappear writes it when the guide ends.
    if (defaults()->stringForKey(kGuidPageVersionsKey) != kGuidPageVersion) {
        HTObservePointRecoder::recorderStatusWithKey("zoq_app_first_start");
        auto manager = HTGuideManager::showGuidPage(false, weak_from_this());
        // A missing guide picture ends the guide inside that call (and marks
        // the version seen): keep only a guide that is still running.
        if (defaults()->stringForKey(kGuidPageVersionsKey) != kGuidPageVersion) launchGuildManager_ = manager;
    } else {
        // The advert path reaches the gesture rules itself, either at once or after the advert
        // fades.
        showLaunchADViewController();
    }
}

void AppDelegate::showLaunchADViewController() {
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    ui::ViewControllerPtr advert;
    // Without a cached picture no advert is made, and the app goes straight to the gesture rules.
    if (QVMAdvertViewController::hasCachedPicture())
        advert = QVMAdvertViewController::initWithDismissBlock([weak] {
            if (auto s = weak.lock())
                s->fadeOutLaunchAdvert([weak] {
                    if (auto s2 = weak.lock()) {
                        s2->showGestureLoginViewController();
                        s2->window_->makeKeyAndVisible();
                    }
                });
        });
    if (!advert) {
        showGestureLoginViewController();
        return;
    }
    // A separate window one level above the main window covers it until fadeOutLaunchAdvert hides
    // it.
    launchADWindow_ = ui::Window::create();
    launchADWindow_->setRootViewController(QVMNavigationController::create(advert));
    launchADWindow_->setWindowLevel(window_->windowLevel() + 1);
    launchADWindow_->makeKeyAndVisible();
}

void AppDelegate::fadeOutLaunchAdvert(std::function<void()> then) {
    // The window is copied, so the completion can tell whether launchADWindow_ was replaced during
    // the fade.
    auto adWindow = launchADWindow_;
    if (!adWindow) {
        // With no advert window there is nothing to fade, and `then` runs at once.
        if (then) then();
        return;
    }
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    ui::View::animateWithDuration(
        kAdvertFadeDuration, [adWindow] { adWindow->setAlpha(0); },
        [weak, adWindow, then](bool) {
            auto s = weak.lock();
            if (!s) return;
            adWindow->setHidden(true);
            // The member is cleared only if it still holds the window that faded.
            if (s->launchADWindow_ == adWindow) s->launchADWindow_.reset();
            if (then) then();
        });
}

// --- the gesture and idle rules

void AppDelegate::showGestureLoginViewController() {
    const long long idle = idleSeconds();
    auto top = ext::getCurrentVC();
    auto user = QVMUser::sharedUser();
    const bool onUnlock = top && top->isKindOfClass(QVMGestureNormalLoginViewController::classInfo());
    // Locks only when the unlock screen is not already on top, the user is logged in with a
    // pattern, and either the idle time is past the threshold or this is a fresh launch. With the
    // threshold at 60, an idle time of 61 locks and 60 does not.
    if (!onUnlock && user->isLogin() && hasGesturePassword() && (idle > lockIdleSeconds() || isStartFromLaunch_)) {
        presentUnlockScreen();
        return;
    }
    // Without a pattern, 601 or more idle seconds logs out. Removing the time stamp makes later
    // idle times count from the epoch.
    if (user->isLogin() && idle >= kLogoutIdleSeconds && !hasGesturePassword()) {
        user->quitLogin();
        defaults()->removeObjectForKey(kEnterBackgroundKey);
    }
    // On the lock path the pop-over is requested by the unlock screen's blocks instead.
    if (tabController_) tabController_->requestAD();
}

void AppDelegate::presentUnlockScreen() {
    auto unlock = std::make_shared<QVMGestureNormalLoginViewController>();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Weak, so the blocks stored on the unlock screen do not keep it alive.
    std::weak_ptr<QVMGestureNormalLoginViewController> weakUnlock = unlock;
    // Logs out and presents a fresh login screen over the main stack, after the unlock screen is
    // dismissed.
    unlock->gestureClickBlock = [weak, weakUnlock] {
        auto u = weakUnlock.lock();
        auto afterDismiss = [weak] {
            auto s = weak.lock();
            if (!s) return;
            QVMUser::sharedUser()->quitLogin();
            auto login = std::make_shared<QVMLoginViewController>();
            std::weak_ptr<QVMLoginViewController> weakLogin = login;
            login->loginSuccessBlock = [weakLogin] {
                if (auto l = weakLogin.lock()) l->dismissViewControllerAnimated(true);
            };
            if (s->mainNav_) s->mainNav_->presentViewController(QVMNavigationController::create(login), true);
            if (s->tabController_) s->tabController_->requestAD();
        };
        // Dismiss only if it is still presented; otherwise the logout runs at once.
        if (u && u->presentingViewController()) u->dismissViewControllerAnimated(true, afterDismiss);
        else afterDismiss();
    };
    // The correct pattern only removes the unlock screen and requests the pop-over.
    unlock->correctGestureBlock = [weak, weakUnlock] {
        auto s = weak.lock();
        if (!s) return;
        auto u = weakUnlock.lock();
        if (u && u->presentingViewController()) u->dismissViewControllerAnimated(true);
        if (s->tabController_) s->tabController_->requestAD();
    };
    tabController_->presentViewController(unlock, true);
}

void AppDelegate::resetTabbarWithQuitLogin() {
    auto user = QVMUser::sharedUser();
    // The same logout condition as in showGestureLoginViewController; when it fails, the lock
    // rules run instead.
    if (!(user->isLogin() && idleSeconds() >= kLogoutIdleSeconds && !hasGesturePassword())) {
        showGestureLoginViewController();
        return;
    }
    user->quitLogin();
    defaults()->removeObjectForKey(kEnterBackgroundKey);
    if (auto top = ext::getCurrentVC()) {
        // Any of these screens on top is dismissed without animation before the root is rebuilt
        // under it.
        bool blocking = top->isKindOfClass(ui::AlertController::classInfo()) ||
                        top->isKindOfClass(QVMLoginViewController::classInfo()) ||
                        top->isKindOfClass(QVMRealNameAuthenticatingViewController::classInfo()) ||
                        top->isKindOfClass(QVMGestureNormalLoginViewController::classInfo());
        if (blocking) top->dismissViewControllerAnimated(false);
    }
    // The rebuilt tab controller replaces the old one and reloads its tabs.
    buildRoot();
}

// --- life cycle

void AppDelegate::applicationWillEnterForeground(ui::Application&) {
    HTObservePointRecoder::recorderStatusWithKey("zoq_app_in");
    ZOQScriptPatchService::updateJSScript();
    refreshRoboSwitch();
    // The lock or logout decision comes before the services hear of the foreground.
    resetTabbarWithQuitLogin();
    for (auto& s : QVMLaunchService::answering(serviceList_, Callback::WillEnterForeground))
        s->applicationWillEnterForeground();
}

void AppDelegate::applicationDidEnterBackground(ui::Application&) {
    // Later foregrounds are not fresh launches, so the lock then needs the idle threshold.
    isStartFromLaunch_ = false;
    saveUnUserDate();
}

void AppDelegate::saveUnUserDate() {
    auto d = defaults();
    d->setString(ext::timeStamp(ext::now()), kEnterBackgroundKey);
    // Written through at once, so the time stamp survives a termination that follows.
    d->synchronize();
    fnd::NotificationCenter::defaultCenter()->post(kResignGestureNotification);
}

void AppDelegate::applicationWillTerminate(ui::Application&) {
    HTObservePointRecoder::recorderStatusWithKey("zoq_app_out");
    auto user = QVMUser::sharedUser();
    // A user with no phone, missing or empty, is logged out on exit.
    if (user->phone().value_or("").empty()) user->quitLogin();
    saveUnUserDate();
}

void AppDelegate::changeToTabarController() {
    // Leaving the advert's page must not skip the idle logout.
    auto user = QVMUser::sharedUser();
    // Checked before the time stamp is rewritten below; otherwise a long absence would go unseen.
    if (user->isLogin() && idleSeconds() >= kLogoutIdleSeconds && !hasGesturePassword()) user->quitLogin();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    fadeOutLaunchAdvert([weak] {
        if (auto s = weak.lock()) s->window_->makeKeyAndVisible();
    });
    auto d = defaults();
    // Idle time counts from leaving the advert.
    d->setString(ext::timeStamp(ext::now()), kEnterBackgroundKey);
    d->synchronize();
}

void AppDelegate::guideMangerDidDissappear() {
    launchGuildManager_.reset();
    auto d = defaults();
    // Marks this guide version as seen, so the next launch shows the advert instead of the guide.
    d->setString(kGuidPageVersion, kGuidPageVersionsKey);
    d->synchronize();
    if (tabController_) tabController_->requestAD();
}

// --- forwarding to the services

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const dev::DeviceToken& token) {
    // Each answering service gets the token, in list order.
    for (auto& s : QVMLaunchService::answering(serviceList_, Callback::DidRegisterForRemoteNotifications))
        s->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const fnd::Error&) {
    DLOG("didFailToRegisterForRemoteNotificationsWithError");
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&, const nlohmann::json& payload) {
    for (auto& s : QVMLaunchService::answering(serviceList_, Callback::DidReceiveRemoteNotification))
        s->didReceiveRemoteNotification(payload);
}

void AppDelegate::didReceiveRemoteNotification(ui::Application&, const nlohmann::json& payload,
                                               std::function<void(dev::FetchResult)> completion) {
    // Every answering service gets the same completion.
    for (auto& s : QVMLaunchService::answering(serviceList_, Callback::DidReceiveRemoteNotificationFetch))
        s->didReceiveRemoteNotification(payload, completion);
}

std::optional<bool> AppDelegate::openURL(ui::Application&, const std::string& url, const nlohmann::json& options) {
    auto colon = url.find(':');
    if (colon != std::string::npos && url.substr(0, colon) == kAppScheme) return true;
    auto services = QVMLaunchService::answering(serviceList_, Callback::OpenURLWithOptions);
    // With no answering service the URL is refused; otherwise only the first service decides.
    if (services.empty()) return false;
    return services.front()->openURL(url, options);
}

std::optional<bool> AppDelegate::openURL(ui::Application&, const std::string& url,
                                         const std::string& sourceApplication, const nlohmann::json& annotation) {
    auto services = QVMLaunchService::answering(serviceList_, Callback::OpenURLWithSourceApplication);
    if (services.empty()) return false;
    return services.front()->openURL(url, sourceApplication, annotation);
}
