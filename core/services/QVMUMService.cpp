/*
 * Configures the shared statistics service at launch with the app key read from settings, the
 * fixed channel and the bundle's short version, then starts it.
 */
#include "core/services/QVMUMService.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Settings.h"
#include "platform/sdk/StatisticsService.h"

bool QVMUMService::didFinishLaunchingWithOptions(const nlohmann::json&) {
    auto statistics = sdk::StatisticsService::shared();
    statistics->setAppKey(fnd::Settings::get(kAppKeySetting));
    statistics->setChannelId(kChannel);
    statistics->setAppVersion(fnd::Bundle::mainBundle()->shortVersionString());
    // Starts only after the key, channel and version are set, passing the service's own shared
    // config.
    statistics->start(statistics->sharedConfig());
    return true;
}
