/*
 * Drives the unlock screen that the app shell shows by itself after a launch or an idle spell, not
 * one presented by the test. SetUp logs in, stores the pattern and launches. Each test draws on
 * the pad, then uses ext::getCurrentVC to see whether the unlock or login screen is on top, and
 * checks the user's login state.
 */
#include <memory>
#include <string>
#include <vector>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "platform/testing/UIDriver.h"
#include "shell/app/UIViewController+Extensive.h"
#include "tests/shell/app/AppShellFixture.h"

// The unlock screen as the application delegate's idle rule shows it.
class GestureIdleLockTest : public AppShellTest {
protected:
    static constexpr const char* kPattern = "01258";

    void SetUp() override {
        AppShellTest::SetUp();
        logIn();
        ASSERT_TRUE(QVMUser::sharedUser()->setGesturePassword(kPattern));
        // Writes the current time under the delegate's background key before the launch, so the
        // launch reads a time stamp taken just now.
        defaults()->setString(ext::timeStamp(ext::now()), AppDelegate::kEnterBackgroundKey);
        launch();
        runFor(1);
    }

    static std::shared_ptr<QVMGestureNormalLoginViewController> unlockShown() {
        return std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(ext::getCurrentVC());
    }
    void draw(const std::string& path) {
        std::vector<int> nodes;
        for (char c : path) nodes.push_back(c - '0');
        ASSERT_TRUE(harness::UIDriver::drawPattern(nodes)) << path;
        // Each stroke is followed by one second and then settle, so prompt changes and dismissals
        // have finished before the caller checks.
        runFor(1);
        settle();
    }
};

TEST_F(GestureIdleLockTest, TheRightPatternUnlocksAndFiveWrongOnesLogOut) {
    ASSERT_TRUE(unlockShown());  // a cold start
    EXPECT_TRUE(popoverQueries().empty());
    draw(kPattern);
    EXPECT_FALSE(unlockShown());
    EXPECT_EQ(popoverQueries().size(), 1u);  // asked for once the screen is gone

    // An idle spell of 60 leaves the app unlocked, and the following one of 61 brings the unlock
    // screen back.
    idle(60);
    EXPECT_FALSE(unlockShown());
    idle(61);
    auto unlock = unlockShown();
    ASSERT_TRUE(unlock);
    // Four single-node strokes are four failures, leaving one try before the fifth stroke below
    // raises the logout alert.
    for (const char* wrong : {"0", "1", "2", "3"}) draw(wrong);
    EXPECT_EQ(unlock->textLabel()->text(), "错误次数4，您还可以重试1次");
    draw("4");
    ASSERT_TRUE(harness::UIDriver::tapAlertAction("我知道了"));
    runFor(1);
    settle();
    EXPECT_FALSE(unlockShown());
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_FALSE(std::dynamic_pointer_cast<QVMLoginViewController>(ext::getCurrentVC()));
}

TEST_F(GestureIdleLockTest, ForgettingThePatternRemovesItAndAsksForALogin) {
    ASSERT_TRUE(unlockShown());
    const std::string user = *QVMUser::sharedUser()->userId();
    ASSERT_TRUE(harness::UIDriver::tapText("忘记手势密码"));
    runFor(1);
    settle();
    EXPECT_FALSE(unlockShown());
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMLoginViewController>(ext::getCurrentVC()));
    // Back after a password login, no stale pattern is asked for.
    QVMUser::sharedUser()->setUserId(user);
    // The user id is restored only to look up that user's pattern; finding none shows that
    // forgetting removed it.
    EXPECT_FALSE(QVMUser::sharedUser()->hasGesturePassword());
}
