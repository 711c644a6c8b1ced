#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/device/PushService.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Application;
class Window;

// Every method is optional. The open-URL forms answer nullopt when the
// delegate does not implement them: the platform then tries the older form.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application&, const nlohmann::json& /*options*/) { return true; }
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const dev::DeviceToken&) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::Error&) {}
    virtual void didReceiveRemoteNotification(Application&, const nlohmann::json& /*payload*/) {}
    virtual void didReceiveRemoteNotification(Application&, const nlohmann::json& /*payload*/,
                                              std::function<void(dev::FetchResult)> completion);
    // Whether the fetch-completion form above is implemented.
    virtual bool handlesFetchCompletion() const { return false; }
    virtual std::optional<bool> openURL(Application&, const std::string& /*url*/, const nlohmann::json& /*options*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> openURL(Application&, const std::string& /*url*/,
                                        const std::string& /*sourceApplication*/,
                                        const nlohmann::json& /*annotation*/) {
        return std::nullopt;
    }
};

enum class ApplicationState { Active, Inactive, Background };

// The application object: one per process (reset with the registry). It
// keeps the delegate, forwards the push service's callbacks to it, and lets
// tests and the driver play the OS's part (launch, background, foreground,
// termination, incoming URLs). URLs the app opens are recorded.
class Application : public Responder, public dev::PushDelegate {
public:
    static constexpr const char* didFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
    static constexpr const char* didEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
    static constexpr const char* willEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
    static constexpr const char* didBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* willTerminateNotification = "UIApplicationWillTerminateNotification";

    static std::shared_ptr<Application> sharedApplication();
    Application() = default;

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    // Also makes the application the push service's delegate.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate);

    ApplicationState applicationState() const { return state_; }

    // The OS's side.
    bool launch(const nlohmann::json& options);
    void enterBackground();
    void enterForeground();
    void terminate();
    // The options form when the delegate implements it, else the older form; false when neither.
    bool deliverOpenURL(const std::string& url, const nlohmann::json& options);
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                        const nlohmann::json& annotation);

    // URLs the app opens: recorded; the answers are settable (true by default).
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url);
    void setOpenURLAnswer(bool answer) { openAnswer_ = answer; }
    void setCanOpenURLAnswer(bool answer) { canOpenAnswer_ = answer; }
    const std::vector<std::string>& openedURLs() const { return opened_; }
    const std::vector<std::string>& canOpenQueries() const { return queried_; }

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
    // The notification settings registered with the push service; types 0
    // (nothing allowed) before any registration.
    dev::NotificationSettings currentUserNotificationSettings() const;
    // Kept by the push service (the icon's badge).
    int applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(int number);

    std::shared_ptr<Window> keyWindow() const;
    std::vector<std::shared_ptr<Window>> windows() const;

    // dev::PushDelegate: forwarded to the delegate.
    void didRegisterForRemoteNotifications(const dev::DeviceToken& token) override;
    void didFailToRegisterForRemoteNotifications(const fnd::Error& error) override;
    void didReceiveRemoteNotification(const nlohmann::json& payload) override;
    void didReceiveRemoteNotification(const nlohmann::json& payload,
                                      std::function<void(dev::FetchResult)> completion) override;
    bool handlesFetchCompletion() const override;

private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool openAnswer_ = true;
    bool canOpenAnswer_ = true;
    std::vector<std::string> opened_, queried_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
};

} // namespace ui
