#pragma once

#include "core/services/QVMLaunchService.h"

// Starts the usage-statistics service at launch with the app key (a
// setting), the channel "App Store" and the bundle's short version.
class QVMUMService : public QVMLaunchService {
public:
    // One key for statistics and sharing (24 lower-case hex characters).
    static constexpr const char* kAppKeySetting = "um.appKey";
    static constexpr const char* kChannel = "App Store";

    // Configures and starts the statistics service; YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& options) override;
};
