#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/services/QVMPushService.h"
#include "core/services/QVMServiceHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "platform/device/Keychain.h"
#include "platform/device/PushService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "tests/core/network/ClientFixture.h"

namespace {

using nlohmann::json;
using Params = svc::ServiceRequest::Pairs;

class PushRegistrationTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kPushBaseKey, service().plainBaseURL());
        fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 10);
    }

    // The push-server requests received so far, as (path, form) in arrival order.
    std::vector<std::pair<std::string, Params>> pushRequests(size_t count) {
        auto all = [this] {
            std::vector<std::pair<std::string, Params>> out;
            for (const auto& r : service().state().requestLog())
                if (r.path.rfind("/xinge/", 0) == 0) out.emplace_back(r.path, r.params);
            return out;
        };
        EXPECT_TRUE(waitFor([&] { return all().size() >= count; })) << count;
        return all();
    }
    // A marker request: everything sent before it has arrived once it has.
    void flush() {
        post("/mapi/common/refreshToken");
    }
    static Params form(const std::string& token, const std::string& userType, std::optional<std::string> userId) {
        Params p{{"appName", "zoq"}, {"deviceToken", token}, {"deviceType", "4"}, {"productId", "2"}};
        if (userId) p.emplace_back("userId", *userId);
        p.emplace_back("userType", userType);
        return p;
    }
};

TEST_F(PushRegistrationTest, TokenArrivalRegistersTheDeviceAnonymouslyOrForTheUser) {
    struct App : dev::PushDelegate {
        std::shared_ptr<QVMPushService> push = std::make_shared<QVMPushService>();
        void didRegisterForRemoteNotifications(const dev::DeviceToken& t) override {
            push->didRegisterForRemoteNotificationsWithDeviceToken(t);
        }
    };
    auto app = std::make_shared<App>();
    auto platform = dev::PushService::shared();
    platform->setDelegate(app);
    platform->setFakeToken({0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f, 0x60, 0x71});

    // Logged out: the launch registers, the token comes back, "openApp" with type 13.
    app->push->didFinishLaunchingWithOptions(json::object());
    auto sent = pushRequests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, "/xinge/openApp.jspa");
    EXPECT_EQ(sent[0].second, form("0a1b2c3d4e5f6071", "13", std::nullopt));
    EXPECT_EQ(QVMUser::sharedUser()->deviceToken(), "0a1b2c3d4e5f6071");

    // Logged in: the next token goes to "login" with type 10 and the user id.
    logIn();
    platform->setFakeToken({0xde, 0xad, 0xbe, 0xef});
    platform->registerForRemoteNotifications();
    sent = pushRequests(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].first, "/xinge/login.jspa");
    EXPECT_EQ(sent[1].second, form("deadbeef", "10", "20160001"));
    // The push server is another origin: the session headers stay on the API host.
    EXPECT_EQ(service().state().requestLog("/xinge/login.jspa")[0].header("passportId"), "");
    EXPECT_EQ(service().state().requestLog("/xinge/login.jspa")[0].header("accessToken"), "");
}

TEST_F(PushRegistrationTest, UserTypeRulesAndMissingTokens) {
    auto user = QVMUser::sharedUser();
    int calls = 0;
    auto count = [&calls](const json&, const std::optional<fnd::Error>&) { ++calls; };

    // No token anywhere: nothing goes out and nothing calls back.
    QVMServiceHandler::uploadDeviceTokenToPushWithDeviceToken(std::nullopt, count);
    QVMServiceHandler::loginWithPushWithBlock(count);
    QVMServiceHandler::exitLoginWithPushWithBlock(count);
    flush();
    runUntilIdle();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(pushRequests(0).empty());

    // One at a time: requests in flight together may arrive in any order.
    user->setDeviceToken("abc123");
    QVMServiceHandler::loginWithPushWithBlock(count); // no user: 13 and an empty id
    pushRequests(1);
    QVMServiceHandler::exitLoginWithPushWithBlock(count); // no user: no id
    pushRequests(2);
    logIn();
    QVMServiceHandler::exitLoginWithPushWithBlock(count); // with the user: 13 and the id
    const auto sent = pushRequests(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], std::make_pair(std::string("/xinge/login.jspa"), form("abc123", "13", "")));
    EXPECT_EQ(sent[1], std::make_pair(std::string("/xinge/logout.jspa"), form("abc123", "13", std::nullopt)));
    EXPECT_EQ(sent[2], std::make_pair(std::string("/xinge/logout.jspa"), form("abc123", "13", "20160001")));
    EXPECT_TRUE(waitFor([&] { return calls == 3; }));
}

TEST_F(PushRegistrationTest, QuitLoginEndToEnd) {
    QVMServiceHandler::installLogoutSteps();
    logIn();
    auto user = QVMUser::sharedUser();
    user->setDeviceToken("a0a1a2a3");
    ASSERT_TRUE(user->setGesturePassword("01258"));
    ASSERT_TRUE(QVMMyHandler::applyAccountOverview(post(QVMMyHandler::kOverviewPath).reply, std::nullopt));
    ASSERT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
    net::CookieStore::shared()->setCookie({"JSESSIONID", "abc", "127.0.0.1", "/"});

    bool sawUser = false, sawClearedInfo = false;
    auto observer = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMUser::kLogOutNotification, [&](const fnd::Notification&) {
            sawUser = QVMUser::sharedUser()->isLogin();
            sawClearedInfo = !QVMAccountInfo::sharedAccount()->isCertificated();
        });
    user->quitLogin();
    EXPECT_TRUE(sawUser);
    EXPECT_TRUE(sawClearedInfo);
    EXPECT_FALSE(user->isLogin());

    // The logout request was built while the user was still there.
    const auto sent = pushRequests(1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_pair(std::string("/xinge/logout.jspa"), form("a0a1a2a3", "13", "20160001")));
    EXPECT_EQ(service().state().requestLog("/xinge/logout.jspa")[0].header("passportId"), "");

    auto prefs = fnd::UserDefaults::standardUserDefaults();
    for (const char* key : {QVMUser::kUserIdKey, QVMUser::kUserNameKey, QVMUser::kPhoneKey})
        EXPECT_EQ(prefs->stringForKey(key), "") << key;
    EXPECT_FALSE(user->accessToken());
    EXPECT_FALSE(user->loginToken());
    EXPECT_FALSE(prefs->containsKey(QVMAccountInfo::kIdCheckedKey));
    EXPECT_FALSE(dev::Keychain::contains(QVMAccountInfo::kKeychainService, QVMAccountInfo::kIdNumberKey));
    EXPECT_TRUE(net::CookieStore::shared()->cookies().empty());

    // Kept: the device token and the gesture hash of that user.
    EXPECT_EQ(user->deviceToken(), "a0a1a2a3");
    user->setUserId("20160001");
    EXPECT_TRUE(user->verifyGesturePassword("01258"));
}

} // namespace
