/*
 * Drives the shared push-notification service through a recording delegate and checks that answers
 * arrive only when the test runs the loop. Each test takes the shared service and installs a fresh
 * delegate on it. Registration and delivery calls queue work, and runUntilIdle hands that work to
 * the delegate. The service also logs its platform calls and the fetch results, which the tests
 * inspect afterwards.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/PushService.h"
#include "platform/testing/HarvestTest.h"

using namespace dev;
using nlohmann::json;

namespace {

// Answers like the application object: records what it hears; optionally
// answers the fetch-completion form.
class RecordingDelegate : public PushDelegate {
public:
    // When true the delegate claims the fetch-completion form, so the service picks the
    // two-argument callback.
    bool fetchForm = false;
    // One short tag per callback in arrival order, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> heard;
    std::vector<json> payloads;
    DeviceToken token;
    fnd::Error failure;

    void didRegisterUserNotificationSettings(const NotificationSettings& s) override {
        heard.push_back("settings " + std::to_string(s.types));
    }
    void didRegisterForRemoteNotifications(const DeviceToken& t) override {
        heard.push_back("token");
        token = t;
    }
    void didFailToRegisterForRemoteNotifications(const fnd::Error& e) override {
        heard.push_back("failed");
        failure = e;
    }
    void didReceiveRemoteNotification(const json& payload) override {
        heard.push_back("plain");
        payloads.push_back(payload);
    }
    void didReceiveRemoteNotification(const json& payload, std::function<void(FetchResult)> completion) override {
        heard.push_back("completion");
        payloads.push_back(payload);
        // Answers at once: a null payload reports NoData and anything else NewData, which is what
        // fetchResults() later holds.
        completion(payload.is_null() ? FetchResult::NoData : FetchResult::NewData);
    }
    bool handlesFetchCompletion() const override { return fetchForm; }
};

class PushServiceTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        // The service is shared, so each test swaps the delegate on it rather than building its
        // own service.
        push = PushService::shared();
        delegate = std::make_shared<RecordingDelegate>();
        push->setDelegate(delegate);
    }
    std::shared_ptr<PushService> push;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(PushServiceTest, SettingsAndTokenArriveLaterThroughTheDelegate) {
    NotificationAction accept{"ACCEPT_IDENTIFIER", "Accept", true, false, false};
    NotificationSettings settings{kNotificationTypeBadge | kNotificationTypeSound | kNotificationTypeAlert,
                                  {{"INVITE_CATEGORY", {accept}, {accept}}}};
    push->registerUserNotificationSettings(settings);
    push->setFakeToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71, 0x82});
    push->registerForRemoteNotifications();
    // Nothing is heard inside the registering calls; the answers wait for the loop.
    EXPECT_TRUE(delegate->heard.empty());
    runUntilIdle();
    // The badge, sound and alert flags combine to 7, the number both the settings callback and the
    // first recorded call carry.
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"settings 7", "token"}));
    // Nine bytes print as groups of four inside angle brackets, with the odd byte last, while
    // hex() runs them together.
    EXPECT_EQ(delegate->token.description(), "<0a1b2c3d 4e5f6071 82>");
    EXPECT_EQ(delegate->token.hex(), "0a1b2c3d4e5f607182");
    EXPECT_EQ(push->currentSettings(), settings);
    EXPECT_TRUE(push->isRegisteredForRemoteNotifications());
    auto calls = push->calls();
    ASSERT_EQ(calls.size(), 2u);
    // The recorded arguments are the type mask, then each category, then each action written as
    // category/action.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"7", "INVITE_CATEGORY", "INVITE_CATEGORY/ACCEPT_IDENTIFIER"}));

    // With a failure set, the next registration reports it instead of a token.
    push->setRegistrationFailure(fnd::Error("NSCocoaErrorDomain", 3010, "remote notifications unavailable"));
    push->registerForRemoteNotifications();
    runUntilIdle();
    EXPECT_EQ(delegate->heard.back(), "failed");
    EXPECT_EQ(delegate->failure.code, 3010);

    // A delegate that is gone hears nothing and nothing breaks.
    push->setRegistrationFailure(std::nullopt);
    push->registerForRemoteNotifications();
    // Dropping the test's pointer before the queued answer runs checks that delivery to a departed
    // delegate does not reach it or crash.
    delegate.reset();
    runUntilIdle();
}

TEST_F(PushServiceTest, PayloadsArriveInEitherFormAndCompletionsAreRecorded) {
    json payload = {{"pushExtendContent", R"({"targettype":3,"target":"https://h/x"})"}, {"aps", {{"badge", 1}}}};
    push->deliverRemoteNotification(payload); // delegate answers only the plain form
    EXPECT_TRUE(delegate->heard.empty()) << "never inside the call";
    // The queue is drained before fetchForm flips, so the first delivery's form cannot depend on
    // when the flag is read.
    runUntilIdle();
    delegate->fetchForm = true;
    push->deliverRemoteNotification(payload); // now the fetch-completion form
    // With the delegate claiming the completion form, true and the default both give the
    // completion callback, while false forces the plain one, as the expected sequence shows.
    push->deliverRemoteNotification(nullptr, true);
    push->deliverRemoteNotification(payload, false);
    runUntilIdle();
    EXPECT_EQ(delegate->heard, (std::vector<std::string>{"plain", "completion", "completion", "plain"}));
    EXPECT_EQ(delegate->payloads[0], payload);
    EXPECT_TRUE(delegate->payloads[2].is_null());
    // Only the two completion callbacks report results: the object payload gives NewData and the
    // null one NoData.
    EXPECT_EQ(push->fetchResults(), (std::vector<FetchResult>{FetchResult::NewData, FetchResult::NoData}));
}

TEST_F(PushServiceTest, BadgeNumber) {
    push->setApplicationIconBadgeNumber(5);
    EXPECT_EQ(push->applicationIconBadgeNumber(), 5);
    push->setApplicationIconBadgeNumber(0);
    EXPECT_EQ(push->applicationIconBadgeNumber(), 0);
    // The setter itself is logged, with the badge as its one string argument.
    EXPECT_EQ(push->calls().back(), (sdk::RecordedCall{"setApplicationIconBadgeNumber", {"0"}}));
}

} // namespace
