#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/sdk/CallRecorder.h"

namespace dev {

// Bit mask of the ways a notification may reach the user.
enum NotificationType : unsigned {
    kNotificationTypeNone = 0,
    kNotificationTypeBadge = 1,
    kNotificationTypeSound = 2,
    kNotificationTypeAlert = 4,
};

struct NotificationAction {
    std::string identifier;
    std::string title;
    bool foreground = true;
    bool destructive = false;
    bool authenticationRequired = false;
    bool operator==(const NotificationAction&) const = default;
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> defaultActions;
    std::vector<NotificationAction> minimalActions;
    bool operator==(const NotificationCategory&) const = default;
};

struct NotificationSettings {
    unsigned types = kNotificationTypeNone;
    std::vector<NotificationCategory> categories;
    bool operator==(const NotificationSettings&) const = default;
};

// The device token the push service hands out: raw bytes.
struct DeviceToken {
    std::vector<uint8_t> bytes;
    // The platform's description of the data: "<0a1b2c3d 4e5f6071>" (groups of
    // four bytes in lower-case hex, separated by spaces, in angle brackets).
    std::string description() const;
    std::string hex() const;
};

// Result a fetch-completion handler is called with.
enum class FetchResult { NewData = 0, NoData = 1, Failed = 2 };

// The application side of push: the application object implements it.
class PushDelegate {
public:
    virtual ~PushDelegate() = default;
    virtual void didRegisterUserNotificationSettings(const NotificationSettings&) {}
    virtual void didRegisterForRemoteNotifications(const DeviceToken&) {}
    virtual void didFailToRegisterForRemoteNotifications(const fnd::Error&) {}
    // The older delivery form. A delegate that answers the fetch-completion
    // form (handlesFetchCompletion) is given that form instead.
    virtual void didReceiveRemoteNotification(const nlohmann::json& payload);
    virtual void didReceiveRemoteNotification(const nlohmann::json& payload,
                                              std::function<void(FetchResult)> completion);
    virtual bool handlesFetchCompletion() const { return false; }
};

// Stand-in for the OS push-notification service: settings registration,
// the device token (or a failure), delivered payloads and the app badge.
// Callbacks reach the delegate on the main queue, never inside the call.
class PushService : public std::enable_shared_from_this<PushService> {
public:
    static std::shared_ptr<PushService> shared();
    PushService();

    void setDelegate(std::weak_ptr<PushDelegate> delegate);

    void registerUserNotificationSettings(const NotificationSettings& settings);
    std::optional<NotificationSettings> currentSettings() const;
    // Asks for a device token: didRegisterForRemoteNotifications with the
    // token, or didFailToRegisterForRemoteNotifications, on the main queue.
    void registerForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const;
    void unregisterForRemoteNotifications();

    int applicationIconBadgeNumber() const;
    void setApplicationIconBadgeNumber(int number);

    // --- tests and the driver
    void setFakeToken(std::vector<uint8_t> bytes);
    // A failure the next registrations report instead of a token; nullopt clears it.
    void setRegistrationFailure(std::optional<fnd::Error> error);
    // Delivers a payload (on the main queue) as the OS does: the fetch-completion form when the
    // delegate answers it, else the older form. The completion results the
    // app reports are recorded (fetchResults). Null is a missing payload.
    void deliverRemoteNotification(const nlohmann::json& payload);
    // Delivers in one chosen form regardless of the delegate.
    void deliverRemoteNotification(const nlohmann::json& payload, bool withCompletion);
    std::vector<FetchResult> fetchResults() const;

    std::vector<sdk::RecordedCall> calls() const { return recorder_.calls(); }

private:
    std::shared_ptr<PushDelegate> delegate() const;
    void deliver(const nlohmann::json& payload, std::optional<bool> withCompletion);

    mutable std::mutex mutex_;
    std::weak_ptr<PushDelegate> delegate_;
    std::optional<NotificationSettings> settings_;
    bool registered_ = false;
    int badge_ = 0;
    std::vector<uint8_t> token_;
    std::optional<fnd::Error> failure_;
    std::vector<FetchResult> fetchResults_;
    sdk::CallRecorder recorder_;
};

} // namespace dev
