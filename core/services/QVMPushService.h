#pragma once

#include <string>

#include "core/services/QVMLaunchService.h"

// Push: registers with the platform's push service at launch, stores the
// device token and registers it with the push server, and turns payloads that
// name an H5 page into "pushH5Message".
class QVMPushService : public QVMLaunchService {
public:
    static constexpr const char* kPushH5MessageNotification = "pushH5Message";
    static constexpr const char* kCategoryIdentifier = "INVITE_CATEGORY";
    static constexpr const char* kActionIdentifier = "ACCEPT_IDENTIFIER";
    // The one target type acted on: open an H5 page.
    static constexpr long long kTargetTypeH5 = 3;

    QVMPushService();

    std::set<Callback> answeredCallbacks() const override;

    // Registers, then clears the application badge. YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& options) override;
    void didRegisterForRemoteNotificationsWithDeviceToken(const dev::DeviceToken& token) override;
    // Only logged.
    void didReceiveRemoteNotification(const nlohmann::json& payload) override;
    // Handles the payload, then completes once: new data, or no data for none.
    void didReceiveRemoteNotification(const nlohmann::json& payload, FetchCompletion completion) override;

    // The notification settings (badge, sound, alert; one category with one
    // action), then remote notifications.
    void registPushService();
    // "<0a1b 2c3d>" → "0a1b2c3d": drops a leading "<", a trailing ">" and every space.
    static std::string subContent(std::string text);
    void loginWithPushWithBlock();
    void uploadDeviceTokenToPushServer(const std::string& token);
    // Posts "pushH5Message" with the target of a type-3 "pushExtendContent".
    void dealWithPushMessage(const nlohmann::json& payload);
};
