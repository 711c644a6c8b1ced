/*
 * Exercises the gesture container screen in each of its modes: the set-up offered after a login,
 * plain set, modify and close. The fixture pushes a QVMGestureComponentViewController of a given
 * type onto the page's navigation stack, or onto a presented login navigation for the set-up. The
 * tests then draw on the front-most pad and read the child held in currentVC, its prompt and
 * thumbnail, the user's stored hash and failure count, and how often login success was posted.
 * Time is driven with runFor and settle, so several checks fall just before and just after a
 * one-second exit delay.
 */
#include <memory>
#include <string>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/QVMGestureClosedViewController.h"
#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/gesture/QVMGestureLockLoginViewController.h"
#include "account/gesture/QVMGestureModifyViewController.h"
#include "account/gesture/QVMGestureSettingViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationItem.h"
#include "tests/account/gesture/GestureFixture.h"

namespace {
const gfx::Color kRed = ext::colorWithHEX(0xF84A56);
const gfx::Color kGrey = ext::colorWithHEX(0x939597);
} // namespace

class GestureScreensTest : public GestureTest {
protected:
    // Each call replaces the container field, so title and prompt always read the newest screen.
    std::shared_ptr<QVMGestureComponentViewController> open(long type) {
        container = QVMGestureComponentViewController::initWithType(type);
        nav->pushViewController(container, true);
        settle();
        return container;
    }
    std::string title() const { return container->navigationItem()->title(); }
    std::shared_ptr<ui::Label> prompt() const {
        // The prompt belongs to whichever child is current; a child that is not a
        // QVMGestureLockBaseViewController has no label, and promptText then returns an empty
        // string.
        auto base = std::dynamic_pointer_cast<QVMGestureLockBaseViewController>(container->currentVC);
        return base ? base->textLabel() : nullptr;
    }
    std::string promptText() const { return prompt() ? prompt()->text() : ""; }
    bool onSafetyPage() const { return nav->topViewController() == page; }

    // The login flow: a presented navigation whose login screen pushes the
    // set-up offer.
    void openLoginSetup() {
        // The set-up container goes onto the presented login navigation rather than onto nav, so a
        // test can check that closing the whole presented flow leaves nav with nothing presented.
        login = std::make_shared<QVMLoginViewController>();
        nav->presentViewController(QVMNavigationController::create(login), true);
        settle();
        container = QVMGestureComponentViewController::initWithType(QVMGestureTypeLoginSetup);
        login->navigationController()->pushViewController(container, true);
        settle();
    }

    std::shared_ptr<QVMGestureComponentViewController> container;
    std::shared_ptr<QVMLoginViewController> login;
};

TEST_F(GestureScreensTest, SetUpRefusesShortAndUnequalPatternsThenSavesAndPostsASecondLater) {
    auto success = observe(QVMGestureLockLoginViewController::kLoginSuccessNotification);
    openLoginSetup();
    auto setUp = container->loginGestureVC;
    ASSERT_EQ(container->currentVC, setUp);
    EXPECT_TRUE(setUp->isLogin);
    EXPECT_TRUE(login->navigationController()->isNavigationBarHidden());
    EXPECT_EQ(title(), "");
    const double w = gfx::Screen::main()->size().width;
    // On a 375-point-wide screen the thumbnail's top is 375 * 60 / 375 + 44 = 104 points.
    EXPECT_DOUBLE_EQ(setUp->littlePasswordView()->frame().y(), w * 60 / 375 + 44);
    EXPECT_TRUE(shows("绘制手势密码"));
    EXPECT_TRUE(shows("跳过"));

    // Three nodes are too few: the prompt turns red, the thumbnail shows the stroke with its error
    // image, the pad is cleared and no first pattern is kept.
    draw("012");
    EXPECT_EQ(promptText(), "至少连接4个点，请重新输入");
    EXPECT_EQ(prompt()->textColor(), kRed);
    EXPECT_TRUE(setUp->littlePasswordView()->node(1)->isSelected());
    EXPECT_EQ(setUp->littlePasswordView()->node(1)->currentBackgroundImage()->name(), "little_hight_error");
    EXPECT_TRUE(setUp->drawView()->selectedButtons().empty());
    EXPECT_FALSE(setUp->firstGestureString);

    // Four nodes are accepted as a first pattern; this sets changeClick and brings up the redraw
    // button.
    draw("0125");
    EXPECT_EQ(promptText(), "再次绘制手势密码");
    EXPECT_EQ(prompt()->textColor(), kGrey);
    EXPECT_TRUE(shows("重新绘制"));
    EXPECT_TRUE(setUp->changeClick);

    draw("5210");  // the same nodes in another order
    // Order counts: 0-1-2-5 and 5-2-1-0 share every node, yet they do not match, and nothing is
    // saved.
    EXPECT_EQ(promptText(), "两次绘制不一致，请再绘制一次");
    EXPECT_TRUE(setUp->littlePasswordView()->node(5)->isSelected());  // the first pattern again
    EXPECT_FALSE(user()->hasGesturePassword());

    draw("0125");
    EXPECT_TRUE(shows("设置成功"));
    EXPECT_TRUE(user()->verifyGesturePassword("0125"));
    EXPECT_FALSE(setUp->firstGestureString);  // only the hash is kept
    // Success is posted about a second after saving: there is no post at 0.9 s, one by 1.1 s, and
    // no second post while settle runs on.
    runFor(0.9);
    EXPECT_EQ(success->count, 0);
    // The screen is on its way out: neither a drawing nor its buttons act.
    draw("0125");
    harness::UIDriver::tapText("重新绘制");
    harness::UIDriver::tapText("跳过");
    // The prompt still shows the earlier mismatch text, so the late stroke and both taps were
    // ignored.
    EXPECT_EQ(promptText(), "两次绘制不一致，请再绘制一次");
    EXPECT_EQ(success->count, 0);
    runFor(0.2);
    EXPECT_EQ(success->count, 1);
    settle();
    EXPECT_EQ(success->count, 1);
    // A completed set-up writes no interval key to the preferences; only skipping writes one, as
    // the next test shows.
    EXPECT_FALSE(prefs()->containsKey(QVMGestureLockLoginViewController::kGestureIntervalKey));
    expectNoPatternStored("0125");
}

TEST_F(GestureScreensTest, RedrawStartsAgainAndSkipStoresTheTimeAndPosts) {
    auto success = observe(QVMGestureLockLoginViewController::kLoginSuccessNotification);
    openLoginSetup();
    auto setUp = container->loginGestureVC;
    // Redraw after a five-node first pattern clears changeClick, the held first pattern and the
    // thumbnail's track, so the next stroke starts over.
    draw("03678");
    ASSERT_TRUE(harness::UIDriver::tapText("重新绘制"));
    EXPECT_EQ(promptText(), "绘制手势密码");
    EXPECT_FALSE(setUp->changeClick);
    EXPECT_FALSE(setUp->firstGestureString);
    EXPECT_FALSE(setUp->littlePasswordView()->trackArray());
    EXPECT_EQ(success->count, 0);

    draw("4567");  // a new first pattern, not a confirmation
    EXPECT_EQ(promptText(), "再次绘制手势密码");
    ASSERT_TRUE(harness::UIDriver::tapText("重新绘制"));

    EXPECT_EQ(container->gestureType(), QVMGestureTypeLoginSetup);
    // On the login set-up, skip posts success at once, stores the current time stamp under the
    // interval key and saves no pattern, even right after a redraw.
    ASSERT_TRUE(harness::UIDriver::tap(container->skipButton()));
    EXPECT_EQ(success->count, 1);
    EXPECT_EQ(prefs()->stringForKey(QVMGestureLockLoginViewController::kGestureIntervalKey),
              ext::timeStamp(ext::now()));
    EXPECT_FALSE(user()->hasGesturePassword());
}

TEST_F(GestureScreensTest, SetScreenHasATitleNoSkipAndReturnsToThePageThatOpenedIt) {
    open(QVMGestureTypeSet);
    auto set = container->setGestureVC;
    ASSERT_EQ(container->currentVC, set);
    EXPECT_EQ(title(), "设置手势密码");
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(promptText(), "绘制手势密码");
    EXPECT_FALSE(shows("跳过"));
    // With the navigation bar shown there is no 44-point shift: on a 568-point-tall screen the
    // thumbnail starts at 568 * 60 / 568 = 60.
    EXPECT_DOUBLE_EQ(set->littlePasswordView()->frame().y(), gfx::Screen::main()->size().height * 60 / 568);

    draw("2458");
    EXPECT_TRUE(shows("重新绘制"));
    ASSERT_TRUE(harness::UIDriver::tapText("重新绘制"));
    EXPECT_FALSE(shows("重新绘制"));
    EXPECT_FALSE(set->firstGestureString);
    set->skipButtonClick();  // hidden and without a first pattern: nothing
    EXPECT_TRUE(container->navigationController());

    draw("2458");
    draw("2458");
    EXPECT_TRUE(user()->verifyGesturePassword("2458"));
    // Like the login set-up, the set screen waits about a second after saving before it pops back
    // to the page.
    runFor(0.9);
    EXPECT_FALSE(onSafetyPage());
    settle();
    EXPECT_TRUE(onSafetyPage());
}

TEST_F(GestureScreensTest, ModifyCountsFailuresThenSetsTheNewPatternAfterTheOldOne) {
    ASSERT_TRUE(user()->setGesturePassword(kPattern));
    open(QVMGestureTypeModify);
    auto modify = container->modifyGestureVC;
    EXPECT_EQ(container->currentVC, modify);
    EXPECT_EQ(title(), "修改手势密码");
    EXPECT_EQ(promptText(), "请输入原手势密码");
    // inputCount is the number of tries left; each wrong stroke takes one, so the four failures
    // below bring it from 5 to 1.
    EXPECT_EQ(modify->inputCount, 5);

    const char* prompts[] = {"错误次数1，您还可以重试4次", "错误次数2，您还可以重试3次", "错误次数3，您还可以重试2次",
                             "错误次数4，您还可以重试1次"};
    for (const char* expected : prompts) {
        draw("0124");
        EXPECT_EQ(promptText(), expected);
        EXPECT_EQ(prompt()->textColor(), kRed);
    }
    EXPECT_EQ(modify->inputCount, 1);
    // The wrong path in the thumbnail, in its error look; the pad is empty again.
    EXPECT_EQ(modify->littlePasswordView()->node(4)->currentBackgroundImage()->name(), "little_hight_error");
    EXPECT_TRUE(modify->drawView()->selectedButtons().empty());

    draw(kPattern);  // the last try is right: the count starts again
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    settle();
    // After settle, the container swaps its child to setGestureVC in place, shows the new-pattern
    // prompt and keeps its navigation bar.
    EXPECT_EQ(container->currentVC, container->setGestureVC);
    EXPECT_EQ(title(), "设置手势密码");
    EXPECT_EQ(promptText(), "绘制新手势密码");
    EXPECT_FALSE(nav->isNavigationBarHidden());

    draw("3456");
    draw("3456");
    EXPECT_TRUE(user()->verifyGesturePassword("3456"));
    // The new hash replaces the old one, so the original pattern no longer verifies.
    EXPECT_FALSE(user()->verifyGesturePassword(kPattern));
    settle();
    EXPECT_TRUE(onSafetyPage());
    expectNoPatternStored("3456");
}

TEST_F(GestureScreensTest, TheFifthFailureOnModifyOrCloseLogsOutToTheRoot) {
    // Both modes run in one test; the user id is set again in each round because the previous
    // round logged the user out.
    for (long type : {QVMGestureTypeModify, QVMGestureTypeClose}) {
        user()->setUserId("10086");
        ASSERT_TRUE(user()->setGesturePassword(kPattern));
        open(type);
        for (int i = 0; i < 4; ++i) draw("678");
        EXPECT_EQ(promptText(), "错误次数4，您还可以重试1次");
        // No alert is up before the fifth failure; alertTitle returns an empty string when no
        // alert is visible.
        EXPECT_EQ(alertTitle(), "");
        draw("678");
        settle();
        EXPECT_EQ(alertTitle(), "手势密码错误超过5次") << type;
        auto alert = harness::UIDriver::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), "由于手势密码错误超过5次，您将退出登录，请重新登录设置新的手势密码");
        EXPECT_EQ(promptText(), "");
        // The pad keeps the last pattern under the alert.
        EXPECT_FALSE(std::dynamic_pointer_cast<QVMGestureModifyViewController>(container->currentVC)
                         ->drawView()
                         ->selectedButtons()
                         .empty());
        // The user stays logged in while the alert is up; only its button logs out, pops to the
        // page, removes the pattern and resets the failure count.
        EXPECT_TRUE(user()->isLogin());

        ASSERT_TRUE(harness::UIDriver::tapAlertAction("我知道了"));
        settle();
        EXPECT_FALSE(user()->isLogin());
        EXPECT_TRUE(onSafetyPage());
        user()->setUserId("10086");
        EXPECT_FALSE(user()->hasGesturePassword());
        EXPECT_EQ(user()->gestureFailureCount(), 0);
    }
}

TEST_F(GestureScreensTest, FailuresSurviveANewScreenAndARelaunch) {
    ASSERT_TRUE(user()->setGesturePassword(kPattern));
    open(QVMGestureTypeClose);
    draw("0");
    draw("36");
    EXPECT_EQ(promptText(), "错误次数2，您还可以重试3次");
    nav->popViewControllerAnimated(false);
    settle();

    open(QVMGestureTypeModify);
    // Two failures on the close screen leave 5 - 2 = 3 tries on a new modify screen: the count
    // belongs to the user, not to the screen.
    EXPECT_EQ(container->modifyGestureVC->inputCount, 3);
    draw("1");
    EXPECT_EQ(promptText(), "错误次数3，您还可以重试2次");
    nav->popViewControllerAnimated(false);
    container.reset();
    settle();

    // relaunch resets the registry and reloads the preferences; the fourth failure counted after
    // it shows that the count was kept.
    relaunch();
    open(QVMGestureTypeModify);
    draw("2");
    EXPECT_EQ(promptText(), "错误次数4，您还可以重试1次");
    // Spent tries stay spent: once the count is full, even the right pattern fails.
    draw("3");
    settle();
    EXPECT_EQ(alertTitle(), "手势密码错误超过5次");
}

TEST_F(GestureScreensTest, SpentTriesLeaveNoRoomForTheRightPattern) {
    ASSERT_TRUE(user()->setGesturePassword(kPattern));
    for (int i = 0; i < 5; ++i) user()->addGestureFailure();  // the app died under the alert
    open(QVMGestureTypeClose);
    // Five stored failures give a new close screen 0 tries, so even kPattern raises the logout
    // alert, and the pattern stays stored.
    EXPECT_EQ(container->closedGestureVC->inputCount, 0);
    draw(kPattern);
    settle();
    EXPECT_EQ(alertTitle(), "手势密码错误超过5次");
    EXPECT_TRUE(user()->hasGesturePassword());
}

TEST_F(GestureScreensTest, CloseRemovesThePatternAndLeavesASecondLater) {
    ASSERT_TRUE(user()->setGesturePassword(kPattern));
    // One earlier failure is added so the right pattern can be seen to reset the count to 0.
    user()->addGestureFailure();
    open(QVMGestureTypeClose);
    EXPECT_EQ(title(), "关闭手势密码");
    EXPECT_EQ(promptText(), "请输入原手势密码");
    draw(kPattern);
    EXPECT_FALSE(user()->hasGesturePassword());
    EXPECT_EQ(user()->gestureFailureCount(), 0);
    EXPECT_TRUE(shows("已关闭"));
    EXPECT_EQ(promptText(), "");
    EXPECT_FALSE(container->closedGestureVC->littlePasswordView()->trackArray());
    runFor(0.9);
    EXPECT_FALSE(onSafetyPage());
    draw(kPattern);  // the screen is on its way out: no failure is counted
    settle();
    EXPECT_TRUE(onSafetyPage());
    EXPECT_EQ(user()->gestureFailureCount(), 0);
}

TEST_F(GestureScreensTest, WithoutAStoredPatternEveryPatternIsWrong) {
    open(QVMGestureTypeModify);
    // With no stored hash, kPattern cannot verify, so it costs a try and the modify screen stays
    // current.
    draw(kPattern);
    EXPECT_EQ(promptText(), "错误次数1，您还可以重试4次");
    EXPECT_EQ(container->currentVC, container->modifyGestureVC);
}

TEST_F(GestureScreensTest, GoingToTheBackgroundClosesTheScreensWithoutSaving) {
    for (long type : {QVMGestureTypeSet, QVMGestureTypeModify, QVMGestureTypeClose}) {
        user()->setGesturePassword(kPattern);
        open(type);
        fnd::NotificationCenter::defaultCenter()->post(QVMGestureComponentViewController::kResignNotification);
        settle();
        EXPECT_TRUE(onSafetyPage()) << type;
    }

    // During the set-up after a login, the whole login flow closes without success.
    user()->clearGesturePassword();
    auto success = observe(QVMGestureLockLoginViewController::kLoginSuccessNotification);
    openLoginSetup();
    draw("0125");  // a first pattern, never confirmed
    fnd::NotificationCenter::defaultCenter()->post(QVMGestureComponentViewController::kResignNotification);
    settle();
    // The resign notification dismisses the whole presented login navigation, not just the
    // container, and no success is posted for the unconfirmed pattern.
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(success->count, 0);
    EXPECT_FALSE(user()->hasGesturePassword());
}

TEST_F(GestureScreensTest, TheBackItemLeavesTheContainerAndOtherTypesKeepTheSetUp) {
    open(QVMGestureTypeModify);
    // Neither 7 nor the login set-up type changes a container that already shows the modify
    // screen; currentVC and the title stay as they were.
    container->updateVCWithGestureType(7);
    container->updateVCWithGestureType(QVMGestureTypeLoginSetup);
    settle();
    EXPECT_EQ(container->currentVC, container->modifyGestureVC);
    EXPECT_EQ(title(), "修改手势密码");
    ASSERT_TRUE(harness::UIDriver::tapBarItem(true));
    settle();
    EXPECT_TRUE(onSafetyPage());

    // An unknown type given at creation falls back to the login set-up child, with an empty title.
    open(42);
    EXPECT_EQ(container->currentVC, container->loginGestureVC);
    EXPECT_EQ(title(), "");
}
