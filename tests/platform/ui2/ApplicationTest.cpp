/*
 * Drives the shared Application through its life cycle, push registration, URLs coming in and
 * going out, and window bookkeeping, and checks what a recording delegate hears. Each set-up takes
 * the shared application and installs a fresh Delegate, so every test starts with an empty call
 * log. The delegate turns each callback into one string, and the tests compare those strings in
 * order. The URL test switches the delegate between its two openURL forms to show which one the
 * application prefers.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace ui;
using ::testing::ElementsAre;

namespace {

// Records each callback as one string, so a single ElementsAre can check both which callbacks ran
// and in what order.
struct Delegate : ApplicationDelegate {
    std::vector<std::string> calls;
    // When false, the options form of openURL returns nullopt, and the test then expects the
    // application to fall back to the older form that takes a source string.
    bool optionsForm = true;
    bool didFinishLaunchingWithOptions(Application&, const nlohmann::json& options) override {
        calls.push_back("launch " + options.dump());
        return true;
    }
    void applicationWillEnterForeground(Application&) override { calls.push_back("foreground"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("background"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const dev::DeviceToken& t) override {
        calls.push_back("token " + t.hex());
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application&, const fnd::Error&) override {
        calls.push_back("token failed");
    }
    void didReceiveRemoteNotification(Application&, const nlohmann::json& p) override {
        calls.push_back("push " + p.dump());
    }
    std::optional<bool> openURL(Application&, const std::string& url, const nlohmann::json&) override {
        if (!optionsForm) return std::nullopt;
        calls.push_back("open options " + url);
        return url.rfind("zoqios:", 0) == 0;
    }
    std::optional<bool> openURL(Application&, const std::string& url, const std::string& source,
                                const nlohmann::json&) override {
        calls.push_back("open old " + url + " from " + source);
        return true;
    }
};

class ApplicationTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        // The application is a shared instance, so each test replaces its delegate rather than
        // building a new application.
        app = Application::sharedApplication();
        delegate = std::make_shared<Delegate>();
        app->setDelegate(delegate);
    }
    std::shared_ptr<Application> app;
    std::shared_ptr<Delegate> delegate;
};

TEST_F(ApplicationTest, LifeCycleReachesTheDelegateAndTheNotificationCentre) {
    std::vector<std::string> posted;
    // Observing the empty name collects every notification posted on the default centre, not just
    // the application's.
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        "", [&](const fnd::Notification& n) { posted.push_back(n.name); });
    EXPECT_TRUE(app->launch({{"k", 1}}));
    app->enterBackground();
    // A second move to the background must neither reach the delegate nor post again: the call
    // list holds one "background" and the count below is one.
    app->enterBackground();  // already there
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    app->enterForeground();
    app->terminate();
    EXPECT_THAT(delegate->calls, ElementsAre("launch {\"k\":1}", "background", "foreground", "terminate"));
    // Only the first and last posted names are pinned, so other notifications may come between
    // them.
    EXPECT_EQ(posted.front(), Application::didFinishLaunchingNotification);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), Application::didEnterBackgroundNotification), 1);
    EXPECT_EQ(posted.back(), Application::willTerminateNotification);
}

TEST_F(ApplicationTest, PushCallbacksAreForwardedFromThePushService) {
    auto push = dev::PushService::shared();
    // The delegate gets the token as lower-case hex with two digits per byte, so the bytes 0x0a,
    // 0x1b come back as "0a1b".
    push->setFakeToken({0x0a, 0x1b});
    push->registerForRemoteNotifications();
    // Registration answers through the run loop, so the token reaches the delegate only after it
    // runs.
    runUntilIdle();
    // Once a failure is set, the next registration reports the error to the delegate instead of a
    // token.
    push->setRegistrationFailure(fnd::Error("push", 3000, "no"));
    push->registerForRemoteNotifications();
    push->deliverRemoteNotification({{"aps", {{"alert", "hi"}}}});
    runUntilIdle();
    EXPECT_THAT(delegate->calls,
                ElementsAre("token 0a1b", "token failed", "push {\"aps\":{\"alert\":\"hi\"}}"));
    // A badge number set on the application is read back through the push service.
    app->setApplicationIconBadgeNumber(4);
    EXPECT_EQ(push->applicationIconBadgeNumber(), 4);
}

TEST_F(ApplicationTest, OpenURLUsesTheOptionsFormWhenImplementedElseTheOlderForm) {
    EXPECT_TRUE(app->deliverOpenURL("zoqios://home", nlohmann::json::object()));
    EXPECT_FALSE(app->deliverOpenURL("wx123://pay", nlohmann::json::object()));
    // With the options form answering nullopt, the same URL now goes to the older form, which gets
    // its source from the options key.
    delegate->optionsForm = false;
    EXPECT_TRUE(app->deliverOpenURL("wx123://pay",
                                    {{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.tencent.xin"}}));
    // This overload passes the source string directly and null options, and it still reaches the
    // older form.
    EXPECT_TRUE(app->deliverOpenURL("qq://x", "com.qq", nullptr));
    EXPECT_THAT(delegate->calls, ElementsAre("open options zoqios://home", "open options wx123://pay",
                                             "open old wx123://pay from com.tencent.xin", "open old qq://x from com.qq"));
    // With no delegate nothing handles the URL, so deliverOpenURL returns false even for a URL
    // accepted earlier.
    app->setDelegate(nullptr);
    EXPECT_FALSE(app->deliverOpenURL("zoqios://home", nlohmann::json::object()));
}

TEST_F(ApplicationTest, OutgoingURLsAreRecordedWithSettableAnswers) {
    // Outgoing opens answer true by default, and each opened URL is recorded whatever the answer.
    EXPECT_TRUE(app->openURL("tel://4000000000"));
    app->setCanOpenURLAnswer(false);
    EXPECT_FALSE(app->canOpenURL("weixin://"));
    app->setOpenURLAnswer(false);
    EXPECT_FALSE(app->openURL("https://example.invalid/app"));
    EXPECT_THAT(app->openedURLs(), ElementsAre("tel://4000000000", "https://example.invalid/app"));
    // canOpenURL queries are kept in their own list, apart from the URLs that were opened.
    EXPECT_THAT(app->canOpenQueries(), ElementsAre("weixin://"));
    app->setStatusBarStyle(StatusBarStyle::LightContent);
    EXPECT_EQ(app->statusBarStyle(), StatusBarStyle::LightContent);
}

TEST_F(ApplicationTest, WindowsAreListedByLevelAndTheKeyWindowFollowsMakeKey) {
    auto main = Window::create();
    main->makeKeyAndVisible();
    auto advert = Window::create();
    // One level above the main window, so it is listed after it.
    advert->setWindowLevel(main->windowLevel() + 1);
    advert->makeKeyAndVisible();
    auto status = Window::create();
    status->setWindowLevel(kWindowLevelStatusBar);
    status->setHidden(false);
    // Windows are listed in rising level order, and only visible ones count: the status-level
    // window is shown with setHidden(false) without being made key.
    EXPECT_THAT(app->windows(), ElementsAre(main, advert, status));
    EXPECT_EQ(app->keyWindow(), advert);
    advert->setAlpha(0);
    // A hidden window drops out of the list.
    advert->setHidden(true);
    EXPECT_THAT(app->windows(), ElementsAre(main, status));
    main->makeKeyAndVisible();
    EXPECT_TRUE(main->isKeyWindow());
    // Releasing the test's handle to the hidden advert window leaves the count at two: the main
    // and status windows.
    advert.reset();
    EXPECT_EQ(app->windows().size(), 2u);
}

} // namespace
