#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "shell/advert/HTGuideManager.h"

class QVMLaunchService;
class QVMNavigationController;
class QVMTabBarController;
namespace ui {
class Window;
}

// The application delegate: owns the windows, the root controllers and the
// launch services; runs the launch order, the guide pages or launch advert,
// the gesture-lock and idle-logout rules, and forwards the application's
// callbacks to the services.
class AppDelegate : public ui::ApplicationDelegate,
                    public HTGuideManagerDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr const char* kGuidPageVersionsKey = "GuidPageVersions";
    static constexpr const char* kGuidPageVersion = "V3";
    static constexpr const char* kEnterBackgroundKey = "enterBackGround";
    static constexpr const char* kAdvertToTabbarNotification = "advertVCToTabbaVC";
    static constexpr const char* kResignGestureNotification = "ResignGestureLockViewController";
    static constexpr const char* kAppScheme = "zoqios";
    static constexpr long long kLockIdleSeconds = 60;     // more than this locks
    // A preference that shortens that minute (never lengthens it): a sandbox
    // driven on the real clock need not wait it out.
    static constexpr const char* kLockIdleSecondsKey = "lockIdleSeconds";
    static constexpr long long kLogoutIdleSeconds = 601;  // this or more logs out
    static constexpr double kAdvertFadeDuration = 0.8;

    // The shared application's delegate when it is one of these.
    static std::shared_ptr<AppDelegate> shared();
    AppDelegate() = default;
    ~AppDelegate() override;

    // ui::ApplicationDelegate.
    bool didFinishLaunchingWithOptions(ui::Application&, const nlohmann::json& options) override;
    void applicationWillEnterForeground(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const dev::DeviceToken&) override;
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const fnd::Error&) override;
    void didReceiveRemoteNotification(ui::Application&, const nlohmann::json& payload) override;
    void didReceiveRemoteNotification(ui::Application&, const nlohmann::json& payload,
                                      std::function<void(dev::FetchResult)> completion) override;
    bool handlesFetchCompletion() const override { return true; }
    std::optional<bool> openURL(ui::Application&, const std::string& url, const nlohmann::json& options) override;
    std::optional<bool> openURL(ui::Application&, const std::string& url, const std::string& sourceApplication,
                                const nlohmann::json& annotation) override;

    // Its own steps.
    void startMonitorNetworkReachability();
    void setupRootViewController();
    void showLaunchADViewController();
    void showGestureLoginViewController();
    void resetTabbarWithQuitLogin();
    void saveUnUserDate();
    void changeToTabarController();
    void guideMangerDidDissappear() override;

    // Whole seconds since "enterBackGround" (since 1970 when it is missing).
    static long long idleSeconds();
    // Idle seconds past which the gesture lock asks for the pattern.
    static long long lockIdleSeconds();

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    const std::shared_ptr<ui::Window>& launchADWindow() const { return launchADWindow_; }
    const std::shared_ptr<QVMTabBarController>& tabController() const { return tabController_; }
    const std::shared_ptr<QVMNavigationController>& mainNavigationController() const { return mainNav_; }
    const std::vector<std::shared_ptr<QVMLaunchService>>& serviceList() const { return serviceList_; }
    bool isStartFromLaunch() const { return isStartFromLaunch_; }
    const std::shared_ptr<HTGuideManager>& launchGuildManager() const { return launchGuildManager_; }

private:
    void buildRoot();
    void fadeOutLaunchAdvert(std::function<void()> then);
    void presentUnlockScreen();
    void refreshRoboSwitch();

    std::shared_ptr<ui::Window> window_, launchADWindow_;
    std::shared_ptr<QVMTabBarController> tabController_;
    std::shared_ptr<QVMNavigationController> mainNav_;
    std::vector<std::shared_ptr<QVMLaunchService>> serviceList_;
    std::shared_ptr<HTGuideManager> launchGuildManager_;
    bool isStartFromLaunch_ = false;
    fnd::ObserverToken advertObserver_;
};
