/*
 * Plays the operating system's side of an app's lifecycle on one shared application object.
 * Launch, background, foreground and termination call the delegate's hooks and post the matching
 * notifications, with state_ changing between them. Incoming URLs try the delegate's options form,
 * then the older source-and-annotation form. Push service callbacks reach the delegate through the
 * application. URLs the app opens or queries are only recorded and answered with settable values.
 */
#include "platform/ui/Application.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Registry.h"
#include "platform/ui/Window.h"

namespace ui {

void ApplicationDelegate::didReceiveRemoteNotification(Application& app, const nlohmann::json& payload,
                                                       std::function<void(dev::FetchResult)> completion) {
    // Lets a delegate that implements only the plain form still complete the fetch, reporting no
    // data.
    didReceiveRemoteNotification(app, payload);
    if (completion) completion(dev::FetchResult::NoData);
}

std::shared_ptr<Application> Application::sharedApplication() { return fnd::shared<Application>(); }

void Application::setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
    // The push service calls the application, which forwards each callback to this delegate.
    dev::PushService::shared()->setDelegate(
        std::static_pointer_cast<Application>(shared_from_this()));
}

namespace {
void post(const char* name) { fnd::NotificationCenter::defaultCenter()->post(name); }
} // namespace

bool Application::launch(const nlohmann::json& options) {
    // Holds the application alive while delegate callbacks run.
    auto keep = shared_from_this();
    // With no delegate, launch counts as successful; the state becomes active whatever the
    // delegate answers.
    bool ok = delegate_ ? delegate_->didFinishLaunchingWithOptions(*this, options) : true;
    post(didFinishLaunchingNotification);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(didBecomeActiveNotification);
    return ok;
}

void Application::enterBackground() {
    auto keep = shared_from_this();
    // A second background call does nothing; otherwise resign-active comes first, then the state
    // change, then did-enter-background.
    if (state_ == ApplicationState::Background) return;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(didEnterBackgroundNotification);
}

void Application::enterForeground() {
    auto keep = shared_from_this();
    // Only a backgrounded app comes forward; the inactive state before launch is left alone.
    if (state_ != ApplicationState::Background) return;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(willEnterForegroundNotification);
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(didBecomeActiveNotification);
}

// Termination calls the hook and posts the notification but leaves state_ unchanged.
void Application::terminate() {
    auto keep = shared_from_this();
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(willTerminateNotification);
}

bool Application::deliverOpenURL(const std::string& url, const nlohmann::json& options) {
    if (!delegate_) return false;
    // Copied so the delegate outlives its own callback even if it replaces itself.
    auto keep = delegate_;
    // Any answer from the options form wins, false included; the older form is tried only on
    // nullopt.
    if (auto r = keep->openURL(*this, url, options)) return *r;
    // The source is taken only when the options hold it as a string; otherwise it is empty.
    std::string source = options.is_object() && options.contains("UIApplicationOpenURLOptionsSourceApplicationKey") &&
                                 options["UIApplicationOpenURLOptionsSourceApplicationKey"].is_string()
                             ? options["UIApplicationOpenURLOptionsSourceApplicationKey"].get<std::string>()
                             : std::string();
    // The annotation may be any JSON value, and is null when absent.
    nlohmann::json annotation = options.is_object() && options.contains("UIApplicationOpenURLOptionsAnnotationKey")
                                    ? options["UIApplicationOpenURLOptionsAnnotationKey"]
                                    : nlohmann::json();
    // Neither form implemented gives false.
    return keep->openURL(*this, url, source, annotation).value_or(false);
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const nlohmann::json& annotation) {
    if (!delegate_) return false;
    auto keep = delegate_;
    return keep->openURL(*this, url, sourceApplication, annotation).value_or(false);
}

bool Application::openURL(const std::string& url) {
    // Nothing is opened: the URL is recorded and the set answer returned.
    opened_.push_back(url);
    return openAnswer_;
}

bool Application::canOpenURL(const std::string& url) {
    queried_.push_back(url);
    return canOpenAnswer_;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) { statusBarStyle_ = style; }

dev::NotificationSettings Application::currentUserNotificationSettings() const {
    // Before any registration this yields default settings.
    return dev::PushService::shared()->currentSettings().value_or(dev::NotificationSettings{});
}

int Application::applicationIconBadgeNumber() const { return dev::PushService::shared()->applicationIconBadgeNumber(); }

void Application::setApplicationIconBadgeNumber(int number) {
    dev::PushService::shared()->setApplicationIconBadgeNumber(number);
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

std::vector<std::shared_ptr<Window>> Application::windows() const { return Window::windows(); }

void Application::didRegisterForRemoteNotifications(const dev::DeviceToken& token) {
    if (auto d = delegate_) d->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::didFailToRegisterForRemoteNotifications(const fnd::Error& error) {
    if (auto d = delegate_) d->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::didReceiveRemoteNotification(const nlohmann::json& payload) {
    if (auto d = delegate_) d->didReceiveRemoteNotification(*this, payload);
}

void Application::didReceiveRemoteNotification(const nlohmann::json& payload,
                                               std::function<void(dev::FetchResult)> completion) {
    // With no delegate the completion is still called with no data, so the caller is not left
    // waiting.
    if (auto d = delegate_)
        d->didReceiveRemoteNotification(*this, payload, std::move(completion));
    else if (completion)
        completion(dev::FetchResult::NoData);
}

bool Application::handlesFetchCompletion() const { return delegate_ && delegate_->handlesFetchCompletion(); }

} // namespace ui
