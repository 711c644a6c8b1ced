/*
 * Tests the statistics and sharing SDK services against config/services.json from the main bundle,
 * which SetUp parses, merges into Settings and keeps in config, with the API base set to a test
 * host. The tests check that the configured keys have the expected character forms and that
 * statistics is configured and then started in a fixed call order. They also check that sharing
 * registers each network with a landing URL built from the API base, and that it claims only URLs
 * with those networks' schemes.
 */
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/services/QVMUMService.h"
#include "core/services/QVMUMSharedService.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Settings.h"
#include "platform/sdk/ShareService.h"
#include "platform/sdk/StatisticsService.h"
#include "platform/testing/HarvestTest.h"

using nlohmann::json;
using Callback = QVMLaunchService::Callback;

class QVMUMServicesTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        auto path = fnd::Bundle::mainBundle()->pathForResource("config/services.json");
        ASSERT_FALSE(path.empty());
        config = fnd::parseJSONObject(fnd::FileManager::readFile(path).value_or(""));
        fnd::Settings::shared()->merge(config);
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://api.example.test");
    }
    // Falls back to "" for a missing key, so a missing setting fails its form check instead of
    // throwing.
    std::string value(const char* key) { return config.value(key, ""); }

    json config;
};

TEST_F(QVMUMServicesTest, ConfiguredKeysHaveTheFormsTheAccountsUse) {
    const std::vector<std::pair<const char*, const char*>> forms = {
        {QVMUMService::kAppKeySetting, "[0-9a-f]{24}"},
        {QVMUMSharedService::kWeChatAppIdSetting, "wx[0-9a-f]{16}"},
        {QVMUMSharedService::kWeChatAppSecretSetting, "[0-9a-f]{32}"},
        {QVMUMSharedService::kQQAppIdSetting, "[0-9]{10}"},
        {QVMUMSharedService::kQQAppKeySetting, "[A-Za-z0-9]{16}"},
        {QVMUMSharedService::kWeiboAppKeySetting, "[0-9]{10}"},
        {QVMUMSharedService::kWeiboAppSecretSetting, "[0-9a-f]{32}"},
    };
    // regex_match needs the whole value to match, so a 25-character app key fails the 24-character
    // form.
    for (const auto& [key, form] : forms) EXPECT_TRUE(std::regex_match(value(key), std::regex(form))) << key;
}

TEST_F(QVMUMServicesTest, StatisticsStartWithKeyChannelAndVersion) {
    QVMUMService service;
    // The statistics service answers exactly these two callbacks and no others.
    EXPECT_EQ(service.answeredCallbacks(), (std::set<Callback>{Callback::DidFinishLaunching,
                                                               Callback::DidReceiveRemoteNotificationFetch}));
    EXPECT_TRUE(service.didFinishLaunchingWithOptions(json::object()));

    auto statistics = sdk::StatisticsService::shared();
    std::vector<std::string> names;
    for (const auto& c : statistics->calls()) names.push_back(c.name);
    // The order is checked: start comes only after the key, channel and version are set.
    EXPECT_EQ(names, (std::vector<std::string>{"setAppKey", "setChannelId", "setAppVersion", "start"}));
    EXPECT_TRUE(statistics->isStarted());
    EXPECT_EQ(statistics->activeConfig().appKey, value("um.appKey"));
    EXPECT_EQ(statistics->activeConfig().channelId, "App Store");
    EXPECT_EQ(statistics->appVersion(), "3.2.0");
}

TEST_F(QVMUMServicesTest, SharingIsRegisteredInOrderAndTakesBackItsNetworksURLs) {
    QVMUMSharedService service;
    for (auto c : {Callback::DidFinishLaunching, Callback::OpenURLWithOptions, Callback::OpenURLWithSourceApplication,
                   Callback::DidReceiveRemoteNotificationFetch})
        EXPECT_TRUE(service.answers(c));
    EXPECT_FALSE(service.answers(Callback::WillEnterForeground));
    EXPECT_TRUE(service.didFinishLaunchingWithOptions(json::object()));

    // The landing URL is the API base from SetUp with "/h" appended.
    const std::string landing = "https://api.example.test/h";
    EXPECT_EQ(QVMUMSharedService::shareLandingURL(), landing);
    auto share = sdk::ShareService::shared();
    // The whole ordered call list is compared: logging first, then the app key, then each network
    // with its id, secret and landing URL.
    EXPECT_EQ(share->calls(),
              (std::vector<sdk::RecordedCall>{
                  {"setLogEnabled", {"YES"}},
                  {"setAppKey", {value("um.appKey")}},
                  {"registerWeChat", {value("share.wechatAppId"), value("share.wechatAppSecret"), landing}},
                  {"registerQQ", {value("share.qqAppId"), value("share.qqAppKey"), landing}},
                  {"registerWeibo", {value("share.weiboAppKey"), value("share.weiboAppSecret"), landing}},
              }));

    // Each network's URL scheme is built from its settings: the WeChat app id, "tencent" plus the
    // QQ app id, and "wb" plus the Weibo app key. Both openURL forms are used, one with options
    // and one with a source application.
    EXPECT_TRUE(service.openURL(value("share.wechatAppId") + "://oauth?code=1", json::object()));
    EXPECT_TRUE(service.openURL("tencent" + value("share.qqAppId") + "://qzapp/mqzone/0", "com.tencent.mqq", nullptr));
    EXPECT_TRUE(service.openURL("wb" + value("share.weiboAppKey") + "://response", json::object()));
    // A web URL and an unknown scheme are not claimed.
    EXPECT_FALSE(service.openURL("https://example.test/page", json::object()));
    EXPECT_FALSE(service.openURL("otherapp://x", "com.other", nullptr));
}
