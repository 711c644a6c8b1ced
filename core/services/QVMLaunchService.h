#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace dev {
struct DeviceToken;
enum class FetchResult;
} // namespace dev
namespace fnd {
struct Error;
}

// Base of the services the application delegate keeps in its list and hands
// the application's callbacks to. A service declares the callbacks it
// implements (answeredCallbacks); the delegate forwards only those.
class QVMLaunchService {
public:
    enum class Callback {
        DidFinishLaunching,
        WillEnterForeground,
        DidEnterBackground,
        DidBecomeActive,
        WillResignActive,
        WillTerminate,
        DidRegisterForRemoteNotifications,
        DidFailToRegisterForRemoteNotifications,
        DidReceiveRemoteNotification,          // the older form, without a completion
        DidReceiveRemoteNotificationFetch,     // with a fetch-completion handler
        OpenURLWithOptions,
        OpenURLWithSourceApplication,
    };
    using FetchCompletion = std::function<void(dev::FetchResult)>;

    virtual ~QVMLaunchService() = default;

    // The callbacks this service implements. The base answers the launch and
    // the fetch-completion form of a push.
    virtual std::set<Callback> answeredCallbacks() const;
    bool answers(Callback callback) const;
    // The services of a list that answer a callback, in list order.
    static std::vector<std::shared_ptr<QVMLaunchService>> answering(
        const std::vector<std::shared_ptr<QVMLaunchService>>& services, Callback callback);

    // YES, nothing else.
    virtual bool didFinishLaunchingWithOptions(const nlohmann::json& options);
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationWillTerminate() {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const dev::DeviceToken&) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(const fnd::Error&) {}
    virtual void didReceiveRemoteNotification(const nlohmann::json& payload);
    // Does nothing and never calls the completion.
    virtual void didReceiveRemoteNotification(const nlohmann::json& payload, FetchCompletion completion);
    // Whether the URL was handled.
    virtual bool openURL(const std::string& url, const nlohmann::json& options);
    virtual bool openURL(const std::string& url, const std::string& sourceApplication, const nlohmann::json& annotation);
};
