/*
 * Tests the unlock screen, QVMGestureNormalLoginViewController, presented modally over the page.
 * The fixture stores kPattern and counts calls of the screen's two callbacks: gestureClickBlock
 * for either button and correctGestureBlock for a right pattern. The second callback also records
 * whether the screen had already left. A second fixture loads the screen against the user's head
 * picture address to check the remote image.
 */
#include <memory>
#include <string>

#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Config.h"
#include "tests/account/gesture/GestureFixture.h"
#include "tests/platform/net/StandInFixture.h"

class GestureUnlockTest : public GestureTest {
protected:
    void SetUp() override {
        GestureTest::SetUp();
        ASSERT_TRUE(user()->setGesturePassword(kPattern));
    }

    // Presented as the presenters do: plain, animated, no navigation.
    void present() {
        unlock = std::make_shared<QVMGestureNormalLoginViewController>();
        unlock->gestureClickBlock = [this] { ++clicks; };
        std::weak_ptr<QVMGestureNormalLoginViewController> weak = unlock;
        unlock->correctGestureBlock = [this, weak] {
            ++corrects;
            auto u = weak.lock();
            // goneWhenCorrect is true if, when the callback runs, the screen is already freed or
            // no longer has a presenting controller; the weak pointer keeps the callback from
            // holding the screen alive.
            goneWhenCorrect = !u || !u->presentingViewController();
        };
        nav->presentViewController(unlock, true);
        settle();
    }
    std::string promptText() const { return unlock->textLabel()->text(); }

    std::shared_ptr<QVMGestureNormalLoginViewController> unlock;
    int clicks = 0, corrects = 0;
    bool goneWhenCorrect = false;
};

TEST_F(GestureUnlockTest, LooksLikeThePadScreensWithTheHeadAndTwoButtons) {
    present();
    const auto screen = gfx::Screen::main()->size();
    EXPECT_EQ(promptText(), "校验手势密码");
    EXPECT_EQ(unlock->inputCount, 5);
    auto head = unlock->headImageView();
    EXPECT_EQ(head->image()->name(), "head");  // no address: the placeholder stays
    EXPECT_EQ(head->frame().width(), 60);
    EXPECT_NEAR(head->frame().height(), 60, 1e-9);
    // On a 375-point-wide screen x = (375 - 60) / 2 = 157.5; the corner radius of 30 is half of
    // the 60-point side, which makes the picture round.
    EXPECT_EQ(head->frame().x(), (screen.width - 60) / 2);
    EXPECT_NEAR(head->frame().y(), screen.height * 60 / 568 + 44, 1e-9);
    EXPECT_EQ(head->layer()->cornerRadius(), 30);
    // The pad width scales with the screen: 280 points at a width of 375.
    EXPECT_EQ(unlock->drawView()->frame().width(), screen.width * 280 / 375);
    auto forget = unlock->forgetPasswordButton(), other = unlock->otherAccountLogin();
    EXPECT_EQ(forget->tag(), 10);
    EXPECT_EQ(other->tag(), 11);
    EXPECT_EQ(forget->frame().x(), 20);
    EXPECT_EQ(forget->frame().maxY(), screen.height - 20);
    EXPECT_EQ(other->frame().maxX(), screen.width - 20);
    EXPECT_EQ(other->titleLabel()->font().pointSize(), 16);
    EXPECT_EQ(harness::UIDriver::gesturePadNodes().size(), 9u);
}

TEST_F(GestureUnlockTest, ARightPatternRunsTheCallbackOnlyOnceTheScreenIsGone) {
    present();
    draw("0");
    EXPECT_EQ(user()->gestureFailureCount(), 1);
    draw(kPattern);
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    EXPECT_EQ(corrects, 0);  // still animating away
    EXPECT_TRUE(unlock->isBeingDismissed());
    settle();
    // The callback runs only once settle has finished the dismissal, and by then the screen is no
    // longer presented.
    EXPECT_EQ(corrects, 1);
    EXPECT_TRUE(goneWhenCorrect);
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(user()->isLogin());
}

TEST_F(GestureUnlockTest, AStrokeWhileTheScreenLeavesCountsForNothing) {
    present();
    draw(kPattern);
    EXPECT_TRUE(unlock->isBeingDismissed());
    const std::string prompt = promptText();
    // A stroke drawn while the screen is being dismissed neither counts a failure nor changes the
    // prompt.
    harness::UIDriver::drawPattern({0, 1, 2, 5});
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    EXPECT_EQ(promptText(), prompt);
    settle();
    EXPECT_EQ(corrects, 1);
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    // The next unlock starts with every try.
    present();
    // A new screen starts with all five tries, because the right pattern reset the user's count to
    // 0.
    EXPECT_EQ(unlock->inputCount, 5);
}

TEST_F(GestureUnlockTest, FailuresCountDownThenTheAlertLogsOutAndCloses) {
    present();
    // A touch between nodes 0 and 1 hits no node and still costs a try.
    liftOffOnNoNode();
    EXPECT_EQ(promptText(), "错误次数1，您还可以重试4次");
    // Three more wrong strokes, one of them the four-node 0125 that is not kPattern, bring the
    // tries left to 1.
    for (const char* path : {"012", "0125", "012587"}) draw(path);
    EXPECT_EQ(promptText(), "错误次数4，您还可以重试1次");
    EXPECT_EQ(unlock->inputCount, 1);
    EXPECT_TRUE(unlock->drawView()->selectedButtons().empty());
    EXPECT_EQ(alertTitle(), "");

    draw("8");
    settle();
    EXPECT_EQ(alertTitle(), "手势密码错误超过5次");
    // The prompt is emptied under the alert; its button logs out and dismisses the screen without
    // running either callback.
    EXPECT_EQ(promptText(), "");
    ASSERT_TRUE(harness::UIDriver::tapAlertAction("我知道了"));
    settle();
    EXPECT_FALSE(user()->isLogin());
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(clicks + corrects, 0);
    user()->setUserId("10086");
    EXPECT_FALSE(user()->hasGesturePassword());
}

TEST_F(GestureUnlockTest, WithTheSessionEndedUnderTheScreenItCountsItsOwnTries) {
    present();
    user()->quitLogin();  // e.g. the server refused the session while the screen was up
    const char* prompts[] = {"错误次数1，您还可以重试4次", "错误次数2，您还可以重试3次", "错误次数3，您还可以重试2次",
                             "错误次数4，您还可以重试1次"};
    for (const char* expected : prompts) {
        draw(kPattern);  // nobody to check it against
        EXPECT_EQ(promptText(), expected);
    }
    // The fifth stroke raises the same logout alert, and closing it dismisses the screen without
    // any callback.
    draw(kPattern);
    settle();
    EXPECT_EQ(alertTitle(), "手势密码错误超过5次");
    ASSERT_TRUE(harness::UIDriver::tapAlertAction("我知道了"));
    settle();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(clicks + corrects, 0);
}

TEST_F(GestureUnlockTest, FailuresAreSharedWithAnEarlierUnlock) {
    present();
    draw("1");
    draw("2");
    nav->dismissViewControllerAnimated(false);
    relaunch();
    present();
    // After two failures, a dismissal and a relaunch, the new screen starts at 5 - 2 = 3 tries.
    EXPECT_EQ(unlock->inputCount, 3);
    draw("3");
    EXPECT_EQ(promptText(), "错误次数3，您还可以重试2次");
}

TEST_F(GestureUnlockTest, BothButtonsRunTheCallbackAndOnlyForgetRemovesThePattern) {
    present();
    draw("4");
    ASSERT_TRUE(harness::UIDriver::tapText("其他账户登录"));
    // The other-account button runs gestureClickBlock but leaves the pattern, the failure count
    // and the screen in place.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(user()->hasGesturePassword());
    EXPECT_EQ(user()->gestureFailureCount(), 1);
    EXPECT_EQ(nav->presentedViewController(), unlock);  // the presenter decides

    ASSERT_TRUE(harness::UIDriver::tapText("忘记手势密码"));
    EXPECT_EQ(clicks, 2);
    // The forget button runs the same callback, removes the pattern and resets the count to 0, and
    // the user stays logged in.
    EXPECT_FALSE(user()->hasGesturePassword());
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    EXPECT_TRUE(user()->isLogin());
}

// The head picture comes through the image loader from the stand-in.
class GestureUnlockHeadTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 1000);
        QVMUser::sharedUser()->setUserId("10086");
    }
    std::shared_ptr<QVMGestureNormalLoginViewController> loaded(const std::string& address) {
        QVMUser::sharedUser()->setHeadPic(address);
        auto screen = std::make_shared<QVMGestureNormalLoginViewController>();
        screen->loadViewIfNeeded();
        return screen;
    }
};

TEST_F(GestureUnlockHeadTest, TheRemotePictureReplacesThePlaceholderAndAMissingOneKeepsIt) {
    // The missing picture is requested first. The test then waits for the found one to replace the
    // placeholder and for the HTTP client to have no operations left, so the missing request has
    // ended before its placeholder is checked.
    auto missing = loaded(service().staticBase() + "/static/advert/none.png");
    auto found = loaded(service().staticBase() + "/static/advert/mine.png");
    EXPECT_EQ(found->headImageView()->image()->name(), "head");
    ASSERT_TRUE(waitFor([&] { return found->headImageView()->image()->name() != "head"; }));
    ASSERT_TRUE(waitFor([] { return net::HTTPClient::shared()->operationCount() == 0; }));
    runUntilIdle();
    EXPECT_EQ(missing->headImageView()->image()->name(), "head");
}
