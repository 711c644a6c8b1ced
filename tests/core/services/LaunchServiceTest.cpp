/*
 * Tests the base launch service and the push service built on it: which app callbacks each
 * answers, and how QVMLaunchService::answering filters a list of services while keeping its order.
 * It also checks that launch sets notification settings and clears the badge, that token
 * descriptions reduce to hex, and which push payloads post a pushH5Message notification. h5Targets
 * observes that notification, hands one payload to dealWithPushMessage and returns the posted
 * targets. payloadWith serialises its content as a string under "pushExtendContent", beside an
 * "aps" alert. The last test drives both delivery forms through the platform push service and a
 * delegate.
 */
#include <any>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/QVMLaunchService.h"
#include "core/services/QVMPushService.h"
#include "platform/device/PushService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/HarvestTest.h"

namespace {

using nlohmann::json;
using Callback = QVMLaunchService::Callback;

class LaunchServiceTest : public harness::HarvestTest {
protected:
    // The targets of "pushH5Message" posted while the payload is handled.
    std::vector<std::string> h5Targets(const json& payload) {
        std::vector<std::string> targets;
        auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
            QVMPushService::kPushH5MessageNotification,
            [&](const fnd::Notification& n) { targets.push_back(std::any_cast<std::string>(n.object)); });
        QVMPushService().dealWithPushMessage(payload);
        return targets;
    }
    static json payloadWith(const json& content) {
        // The content is dumped to a string because that is the form the service reads; the same
        // object placed unserialised under the key posts nothing.
        return {{"aps", {{"alert", "hi"}}}, {"pushExtendContent", content.dump()}};
    }
};

TEST_F(LaunchServiceTest, TheBaseAnswersLaunchAndIgnoresPushesWithoutCompleting) {
    auto base = std::make_shared<QVMLaunchService>();
    EXPECT_TRUE(base->answers(Callback::DidFinishLaunching));
    EXPECT_TRUE(base->answers(Callback::DidReceiveRemoteNotificationFetch));
    EXPECT_FALSE(base->answers(Callback::WillEnterForeground));
    EXPECT_FALSE(base->answers(Callback::OpenURLWithOptions));
    EXPECT_TRUE(base->didFinishLaunchingWithOptions(json::object()));
    int completions = 0;
    // The base answers the fetch form but never calls its completion, so completions stays 0 even
    // after runUntilIdle.
    base->didReceiveRemoteNotification(payloadWith({{"targettype", 3}, {"target", "https://x/m/a"}}),
                                       [&](dev::FetchResult) { ++completions; });
    runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(base->openURL("wx123://oauth", json::object()));

    // The delegate forwards only to the services that answer a callback, in order.
    auto push = std::make_shared<QVMPushService>();
    // Push comes first in the list, so the one service left for token callbacks is expected at
    // index 0 and is that same object.
    const std::vector<std::shared_ptr<QVMLaunchService>> list{push, base};
    EXPECT_EQ(QVMLaunchService::answering(list, Callback::DidFinishLaunching).size(), 2u);
    const auto tokenTakers = QVMLaunchService::answering(list, Callback::DidRegisterForRemoteNotifications);
    ASSERT_EQ(tokenTakers.size(), 1u);
    EXPECT_EQ(tokenTakers[0], push);
    // Only the push service answers the non-fetch form; the base answers just the fetch form.
    EXPECT_EQ(QVMLaunchService::answering(list, Callback::DidReceiveRemoteNotification).size(), 1u);
    EXPECT_TRUE(QVMLaunchService::answering(list, Callback::WillEnterForeground).empty());
}

TEST_F(LaunchServiceTest, LaunchRegistersSettingsAndClearsTheBadge) {
    auto platform = dev::PushService::shared();
    // The badge is set to a non-zero value first, so reading 0 afterwards proves that launch
    // cleared it.
    platform->setApplicationIconBadgeNumber(5);
    EXPECT_TRUE(QVMPushService().didFinishLaunchingWithOptions(json::object()));
    EXPECT_EQ(platform->applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(platform->isRegisteredForRemoteNotifications());
    const auto settings = platform->currentSettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->types, 7u);
    ASSERT_EQ(settings->categories.size(), 1u);
    const auto& category = settings->categories[0];
    EXPECT_EQ(category.identifier, "INVITE_CATEGORY");
    const dev::NotificationAction accept{"ACCEPT_IDENTIFIER", "Accept", true, false, false};
    // The same single accept action must appear in both the default and the minimal action lists.
    EXPECT_EQ(category.defaultActions, std::vector<dev::NotificationAction>{accept});
    EXPECT_EQ(category.minimalActions, std::vector<dev::NotificationAction>{accept});
}

TEST_F(LaunchServiceTest, TokenDescriptionsAreNormalised) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Angle brackets and spaces are removed; input without brackets only loses its spaces, and
    // both "" and "<>" give "".
    for (const Case& c : {Case{"<0a1b 2c3d>", "0a1b2c3d"}, Case{"<a0a1a2a3 a4a5a6a7>", "a0a1a2a3a4a5a6a7"},
                          Case{"0a1b 2c3d", "0a1b2c3d"}, Case{"", ""}, Case{"<>", ""}})
        EXPECT_EQ(QVMPushService::subContent(c.in), c.out) << c.in;
    dev::DeviceToken token{{0x0a, 0x1b, 0x2c, 0x3d, 0x4e}};
    // A real token's description, once reduced, must equal its hex form.
    EXPECT_EQ(QVMPushService::subContent(token.description()), token.hex());
}

TEST_F(LaunchServiceTest, OnlyAnH5TargetBecomesPushH5Message) {
    EXPECT_EQ(h5Targets(payloadWith({{"targettype", 3}, {"target", "https://h/m/act/a.html"}})),
              std::vector<std::string>{"https://h/m/act/a.html"});
    // Target type 3 counts whether it is sent as a number or as a string.
    EXPECT_EQ(h5Targets(payloadWith({{"targettype", "3"}, {"target", "https://h/m/b"}})),
              std::vector<std::string>{"https://h/m/b"});
    // None of these posts anything: other target types, a missing or null target, a missing type,
    // unparsable content, content given as an object, no content at all, and null or array
    // payloads.
    for (const json& payload : {payloadWith({{"targettype", 1}, {"target", "u"}}),
                                payloadWith({{"targettype", 2}, {"target", "u"}}), payloadWith({{"targettype", 3}}),
                                payloadWith({{"targettype", 3}, {"target", nullptr}}),
                                payloadWith({{"target", "u"}}), json{{"pushExtendContent", "not json {"}},
                                json{{"pushExtendContent", {{"targettype", 3}, {"target", "u"}}}},
                                json{{"aps", json::object()}}, json(nullptr), json::array()})
        EXPECT_TRUE(h5Targets(payload).empty()) << payload.dump();
}

TEST_F(LaunchServiceTest, BothDeliveryFormsReachThePushService) {
    // An application object that forwards pushes to the push service.
    struct App : dev::PushDelegate {
        QVMPushService push;
        // Switching fetch lets the test choose which of the two delivery forms the platform calls.
        bool handlesFetchCompletion() const override { return fetch; }
        void didReceiveRemoteNotification(const json& p) override { push.didReceiveRemoteNotification(p); }
        void didReceiveRemoteNotification(const json& p, std::function<void(dev::FetchResult)> done) override {
            push.didReceiveRemoteNotification(p, std::move(done));
        }
        bool fetch = true;
    };
    auto app = std::make_shared<App>();
    auto platform = dev::PushService::shared();
    platform->setDelegate(app);
    std::vector<std::string> targets;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMPushService::kPushH5MessageNotification,
        [&](const fnd::Notification& n) { targets.push_back(std::any_cast<std::string>(n.object)); });

    // With fetch on, the valid payload reports NewData and the null payload reports NoData, in
    // delivery order.
    platform->deliverRemoteNotification(payloadWith({{"targettype", 3}, {"target", "https://h/m/1"}}));
    platform->deliverRemoteNotification(json(nullptr));
    runUntilIdle();
    EXPECT_EQ(platform->fetchResults(),
              (std::vector<dev::FetchResult>{dev::FetchResult::NewData, dev::FetchResult::NoData}));
    EXPECT_EQ(targets, std::vector<std::string>{"https://h/m/1"});

    // The older form only logs the payload.
    app->fetch = false;
    // With fetch off, no target is posted and no fetch result is added, so the counts stay at 1
    // and 2.
    platform->deliverRemoteNotification(payloadWith({{"targettype", 3}, {"target", "https://h/m/2"}}));
    runUntilIdle();
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_EQ(platform->fetchResults().size(), 2u);
}

} // namespace
