#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "core/services/QVMPushService.h"
#include "core/services/QVMUMService.h"
#include "core/services/QVMUMSharedService.h"
#include "core/services/QVMVersionCheckService.h"
#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "core/services/QVMRoboAdvisorHandler.h"
#include "platform/graphics/Image.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/app/UIViewController+Extensive.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

// Returns true only when a top controller exists and is a QVMGestureNormalLoginViewController or a
// subclass of it.
bool unlockShown() {
    auto top = ext::getCurrentVC();
    return top && top->isKindOfClass(QVMGestureNormalLoginViewController::classInfo());
}

} // namespace

class AppDelegateTest : public AppShellTest {
protected:
    // Logs in and, when gesture is true, sets the gesture password "01258". The assertion stops
    // the test if that setter reports failure.
    void logInWithGesture(bool gesture) {
        logIn();
        if (gesture) {
            ASSERT_TRUE(QVMUser::sharedUser()->setGesturePassword("01258"));
        }
    }
};

TEST_F(AppDelegateTest, FirstLaunchRunsTheStepsAndAsksForTheNewUserPopover) {
    // Passing false leaves the guide version unset, so the guide pages run on this launch.
    auto d = launch(false);
    EXPECT_TRUE(recorded("zoq_click_qidong"));
    EXPECT_TRUE(recorded("zoq_app_first_start"));
    EXPECT_TRUE(net::Reachability::shared()->isMonitoring());
    EXPECT_FALSE(requests("/zoq/static/app/js_script/3.2.0/v1.zip").empty());
    EXPECT_FALSE(requests("/zoq" + std::string(QVMRoboAdvisorHandler::kSwitchPath)).empty());
    EXPECT_TRUE(d->isStartFromLaunch());

    // The services in their order.
    const auto& list = d->serviceList();
    // typeid of the dereferenced pointer gives the dynamic type, so the check requires exactly
    // these classes in exactly this order.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(typeid(*list[0]), typeid(QVMPushService));
    EXPECT_EQ(typeid(*list[1]), typeid(QVMUMService));
    EXPECT_EQ(typeid(*list[2]), typeid(QVMUMSharedService));
    EXPECT_EQ(typeid(*list[3]), typeid(QVMVersionCheckService));

    // The pop-over is asked for once the guide pages are gone.
    ASSERT_TRUE(d->launchGuildManager());
    // No pop-over query is made while the guide manager still exists.
    EXPECT_TRUE(popoverQueries().empty());
    // The gesture ends the guide pages. One second of clock plus settle() lets the manager be
    // released.
    d->launchGuildManager()->imageScrollviewGesture();
    runFor(1);
    settle();
    EXPECT_FALSE(d->launchGuildManager());

    // Window, root and guide version.
    ASSERT_TRUE(d->window() && d->window()->isKeyWindow());
    EXPECT_EQ(d->window()->rootViewController(), d->mainNavigationController());
    EXPECT_TRUE(d->mainNavigationController()->isNavigationBarHidden());
    EXPECT_EQ(d->mainNavigationController()->viewControllers().front(), d->tabController());
    EXPECT_EQ(defaults()->stringForKey(AppDelegate::kGuidPageVersionsKey), "V3");
    auto ads = popoverQueries();
    ASSERT_EQ(ads.size(), 1u);
    // The one query made carries parentcode app_qdtcgg_new, from the family that popoverQueries
    // filters on.
    EXPECT_EQ(ads[0].param("parentcode"), "app_qdtcgg_new");

    // The launch-advert observer: leaving its page stores the time.
    fnd::NotificationCenter::defaultCenter()->post(AppDelegate::kAdvertToTabbarNotification);
    EXPECT_TRUE(defaults()->containsKey(AppDelegate::kEnterBackgroundKey));
}

TEST_F(AppDelegateTest, AGuideWithoutItsPicturesEndsAtOnceAndIsNotKept) {
    const std::string images = gfx::Image::resourceRoot();
    // The root is restored right after launch so later image loads in this and other tests find
    // their files.
    gfx::Image::setResourceRoot(sandbox()); // no guide pictures here
    auto d = launch(false);
    gfx::Image::setResourceRoot(images);
    settle();
    EXPECT_FALSE(d->launchGuildManager());
    EXPECT_EQ(defaults()->stringForKey(AppDelegate::kGuidPageVersionsKey), "V3");
    // Even without pictures, the guide version is stored, the manager is gone, and exactly one
    // pop-over query is made.
    EXPECT_EQ(popoverQueries().size(), 1u);
}

TEST_F(AppDelegateTest, GuidePagesLaunchShowsNoLock) {
    logInWithGesture(true);
    // A launch that shows the guide pages shows no gesture lock, even for a user with a gesture
    // password.
    launch(false);
    runFor(1);
    EXPECT_FALSE(unlockShown());
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
}

TEST_F(AppDelegateTest, ColdLaunchLocksWhateverTheIdleTime) {
    logInWithGesture(true);
    // The stored time is now, so the idle time is near zero; the cold launch locks anyway.
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    launch();
    runFor(1);
    EXPECT_TRUE(unlockShown());
    // Already on top: not presented again, and the pop-over request follows.
    delegate_->showGestureLoginViewController();
    EXPECT_TRUE(unlockShown());
    settle();
    EXPECT_EQ(popoverQueries().size(), 1u);
}

TEST_F(AppDelegateTest, MissingBackgroundTimeLogsOutAUserWithoutGesture) {
    // No background time is stored, so a user without a gesture is logged out at launch, and the
    // pop-over is still queried once.
    logInWithGesture(false);
    launch();
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(popoverQueries().size(), 1u);
}

// One row of the table: whether a gesture is set, the seconds spent in the background, and the
// expected lock and login state afterwards.
struct IdleCase {
    bool gesture;
    double idle;
    bool locked, loggedIn;
};

// GoogleTest would print the bytes of the struct, padding included.
void PrintTo(const IdleCase& c, std::ostream* os) {
    *os << (c.gesture ? "gesture" : "no gesture") << ", idle " << c.idle << " s: " << (c.locked ? "locked" : "unlocked")
        << ", " << (c.loggedIn ? "logged in" : "logged out");
}

class IdleRulesTest : public AppDelegateTest, public ::testing::WithParamInterface<IdleCase> {};

TEST_P(IdleRulesTest, AtTheirEdges) {
    const auto c = GetParam();
    logInWithGesture(c.gesture);
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    auto d = launch();
    runFor(1);
    if (c.gesture) {
        // Past the cold-launch lock first.
        ASSERT_TRUE(unlockShown());
        // The cold-launch lock is dismissed first, so any lock seen afterwards comes from the idle
        // period alone.
        d->tabController()->dismissViewControllerAnimated(false);
    }
    // The tab controller is kept to detect whether logging out built a new root.
    auto oldTabs = d->tabController();
    idle(c.idle);
    EXPECT_EQ(unlockShown(), c.locked);
    EXPECT_EQ(QVMUser::sharedUser()->isLogin(), c.loggedIn);
    // Logging out rebuilds the root and forgets the time.
    EXPECT_EQ(d->tabController() != oldTabs, !c.loggedIn);
    EXPECT_EQ(defaults()->containsKey(AppDelegate::kEnterBackgroundKey), c.loggedIn);
}

// With a gesture, 60 s shows no lock and 61 s locks while staying logged in. Without a gesture,
// 600 s keeps the user logged in and 601 s logs them out.
INSTANTIATE_TEST_SUITE_P(Edges, IdleRulesTest,
                         ::testing::Values(IdleCase{true, 60, false, true}, IdleCase{true, 61, true, true},
                                           IdleCase{false, 600, false, true}, IdleCase{false, 601, false, false}));

// The lock's preference shortens its minute and never lengthens it.
TEST_F(AppDelegateTest, TheLockPreferenceOnlyShortensTheMinute) {
    // preference is stored as JSON under kLockIdleSecondsKey, idle is the time in the background,
    // and locked is the expected outcome.
    struct Case {
        nlohmann::json preference;
        double idle;
        bool locked;
    };
    // A text is no number of seconds.
    const std::vector<Case> cases = {{1, 1, false}, {1, 2, true}, {600, 61, true}, {-5, 60, false}, {"1", 2, false}};
    logInWithGesture(true);
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    auto d = launch();
    runFor(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preference.dump() + ", idle " + std::to_string(c.idle));
        // Each case starts unlocked: any lock left by the previous case is dismissed and given a
        // second to transition away.
        if (unlockShown()) d->tabController()->dismissViewControllerAnimated(false);
        runFor(1);
        ASSERT_FALSE(unlockShown());
        defaults()->setObject(c.preference, AppDelegate::kLockIdleSecondsKey);
        idle(c.idle);
        EXPECT_EQ(unlockShown(), c.locked);
    }
}

TEST_F(AppDelegateTest, IdleLogoutDismissesTheBlockingScreen) {
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    auto d = launch();
    auto login = std::make_shared<QVMLoginViewController>();
    d->mainNavigationController()->presentViewController(QVMNavigationController::create(login), false);
    ASSERT_EQ(ext::getCurrentVC(), login);
    // The login happens after the login screen is presented, so the idle logout has to deal with a
    // screen already on top.
    logInWithGesture(false);
    idle(601);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    // The logout removes the presented login screen and rebuilds the root, leaving the tab
    // controller on top.
    EXPECT_EQ(ext::getCurrentVC(), d->tabController());
    EXPECT_EQ(d->window()->rootViewController(), d->mainNavigationController());
    EXPECT_EQ(d->mainNavigationController()->viewControllers().front(), d->tabController());
}

TEST_F(AppDelegateTest, TerminationLogsOutAUserWithoutPhone) {
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    auto d = launch();
    logInWithGesture(true);
    // With the background key removed, termination records zoq_app_out, keeps a user who has a
    // phone logged in, and writes the key again.
    defaults()->removeObjectForKey(AppDelegate::kEnterBackgroundKey);
    application()->terminate();
    EXPECT_TRUE(recorded("zoq_app_out"));
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    EXPECT_TRUE(defaults()->containsKey(AppDelegate::kEnterBackgroundKey));

    // With an empty phone, calling applicationWillTerminate directly logs the user out.
    QVMUser::sharedUser()->setPhone(std::string());
    d->applicationWillTerminate(*application());
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
}

TEST_F(AppDelegateTest, OpenURLForms) {
    auto d = launch();
    auto& app = *application();
    // A zoqios URL returns true, with or without the "//" after the scheme.
    EXPECT_EQ(d->openURL(app, "zoqios://home?x=1", nlohmann::json::object()), std::optional<bool>(true));
    EXPECT_EQ(d->openURL(app, "zoqios:anything", nlohmann::json::object()), std::optional<bool>(true));
    // Any other URL, and every URL of the older form, goes to the first service that answers.
    auto first = QVMLaunchService::answering(d->serviceList(), QVMLaunchService::Callback::OpenURLWithOptions);
    ASSERT_FALSE(first.empty());
    const std::string other = "wx3f9a6c1e7b2d4a80://oauth";
    EXPECT_EQ(d->openURL(app, other, nlohmann::json::object()),
              std::optional<bool>(first.front()->openURL(other, nlohmann::json::object())));
    // The form that takes a source application is handed to that service even for a zoqios URL.
    EXPECT_EQ(d->openURL(app, "zoqios://home", "com.example", nlohmann::json()),
              std::optional<bool>(first.front()->openURL("zoqios://home", "com.example", nlohmann::json())));
}

TEST_F(AppDelegateTest, LeavingTheAdvertPageKeepsTheIdleLogout) {
    defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
    auto d = launch();
    logInWithGesture(false);
    // The clock runs 601 s without backgrounding. The notification then measures from the stored
    // time and logs the user out.
    runFor(601);
    fnd::NotificationCenter::defaultCenter()->post(AppDelegate::kAdvertToTabbarNotification);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());

    // Within the limit the user stays, and the stored time is now.
    logInWithGesture(false);
    runFor(600);
    fnd::NotificationCenter::defaultCenter()->post(AppDelegate::kAdvertToTabbarNotification);
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    // After 600 s the user stays logged in, and the stored time is reset to now, so the idle time
    // reads 0.
    EXPECT_EQ(AppDelegate::idleSeconds(), 0);
}

// A stored time that is no date counts as none: the idle time is then the
// whole time since 1970, never an overflow.
TEST_F(AppDelegateTest, AStoredTimeBeyondTheCalendarCountsAsNone) {
    const long long now = static_cast<long long>(ext::now());
    // For every one of these unreadable or out-of-range strings, the idle time equals the current
    // time in whole seconds.
    for (const char* stored : {"1e300", "-1e300", "nan", "inf", "abc"}) {
        defaults()->setString(stored, AppDelegate::kEnterBackgroundKey);
        EXPECT_EQ(AppDelegate::idleSeconds(), now) << stored;
    }
}
