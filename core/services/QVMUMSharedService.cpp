/*
 * Sets up the shared sharing service at launch and routes the URLs that the social apps open back
 * into it. Registration turns logging on, reuses the statistics app key, and registers WeChat, QQ
 * and Weibo with ids and secrets read from settings. Each registration also gets the same landing
 * page.
 */
#include "core/services/QVMUMSharedService.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/services/QVMUMService.h"
#include "platform/foundation/Settings.h"
#include "platform/sdk/ShareService.h"

std::string QVMUMSharedService::shareLandingURL() { return QVMConfig::apiURL("/h"); }

std::set<QVMLaunchService::Callback> QVMUMSharedService::answeredCallbacks() const {
    auto callbacks = QVMLaunchService::answeredCallbacks();
    // Without these two entries the launch dispatcher would not pass returning URLs here, and
    // share callbacks would be lost.
    callbacks.insert({Callback::OpenURLWithOptions, Callback::OpenURLWithSourceApplication});
    return callbacks;
}

bool QVMUMSharedService::didFinishLaunchingWithOptions(const nlohmann::json&) {
    using fnd::Settings;
    auto share = sdk::ShareService::shared();
    const std::string landing = shareLandingURL();
    share->setLogEnabled(true);
    // The same setting key as the statistics service, so both services use one app key.
    share->setAppKey(Settings::get(QVMUMService::kAppKeySetting));
    share->registerWeChat(Settings::get(kWeChatAppIdSetting), Settings::get(kWeChatAppSecretSetting), landing);
    share->registerQQ(Settings::get(kQQAppIdSetting), Settings::get(kQQAppKeySetting), landing);
    share->registerWeibo(Settings::get(kWeiboAppKeySetting), Settings::get(kWeiboAppSecretSetting), landing);
    return true;
}

// Both open-URL forms ignore their extra arguments and report whether the sharing service handled
// the URL.
bool QVMUMSharedService::openURL(const std::string& url, const nlohmann::json&) {
    return sdk::ShareService::shared()->handleOpenURL(url);
}

bool QVMUMSharedService::openURL(const std::string& url, const std::string&, const nlohmann::json&) {
    return sdk::ShareService::shared()->handleOpenURL(url);
}
