#pragma once

#include <string>

#include "core/services/QVMLaunchService.h"

// Registers the client with the sharing service and its WeChat, QQ and Weibo
// adapters at launch, and hands the URLs those networks open back to it.
// App ids, keys and secrets are settings; none is built in.
class QVMUMSharedService : public QVMLaunchService {
public:
    static constexpr const char* kWeChatAppIdSetting = "share.wechatAppId";
    static constexpr const char* kWeChatAppSecretSetting = "share.wechatAppSecret";
    static constexpr const char* kQQAppIdSetting = "share.qqAppId";
    static constexpr const char* kQQAppKeySetting = "share.qqAppKey";
    static constexpr const char* kWeiboAppKeySetting = "share.weiboAppKey";
    static constexpr const char* kWeiboAppSecretSetting = "share.weiboAppSecret";

    // The page the shares link to: the API base followed by "/h".
    static std::string shareLandingURL();

    // Launch, both open-URL forms, and the base's push form.
    std::set<Callback> answeredCallbacks() const override;
    // Log on, app key, then WeChat, QQ and Weibo registrations; YES.
    bool didFinishLaunchingWithOptions(const nlohmann::json& options) override;
    // Whether the sharing service took the URL.
    bool openURL(const std::string& url, const nlohmann::json& options) override;
    bool openURL(const std::string& url, const std::string& sourceApplication, const nlohmann::json& annotation) override;
};
