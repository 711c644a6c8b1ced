/*
 * Checks the launch advert screen built from a cached picture and link that SetUp places on disk,
 * with no network involved. show() builds the advert in a navigation controller with a dismiss
 * block that counts closes in closed. Tests then drive taps, the skip button and the clock. They
 * check layout, decoding, the five-second close, the pushed web page and the gesture lock. A tap
 * by a logged-in user with a gesture password who has been in the background two seconds or more
 * brings up the unlock screen before the link opens.
 */
#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "account/gesture/QVMGestureNormalLoginViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMAdvertViewController.h"
#include "shell/web/QVMBaseWebViewController.h"

using Advert = QVMAdvertViewController;
using harness::UIDriver;

class LaunchAdvertScreenTest : public harness::HarvestTest {
protected:
    // Tests compare only the pushed page's url against this.
    static constexpr const char* kLink = "https://127.0.0.1:1/m/advert.do";

    void SetUp() override {
        HarvestTest::SetUp();
        // 375x667 at scale 1, the size the picture was made for.
        auto picture = gfx::Image::withColor(gfx::Color(0.1, 0.6, 0.9, 1), {375, 667}, 1);
        ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), picture->jpegData(0.8)));
        defaults()->setString(kLink, Advert::kPicLinkKey);
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The window lets go of the advert before the test's own pointers are dropped.
        if (window) window->setRootViewController(nullptr);
        advert.reset();
        nav.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    static std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

    void show() {
        // Each call replaces advert and nav; closed counts how often the dismiss block ran.
        advert = Advert::initWithDismissBlock([this] { ++closed; });
        nav = ui::NavigationController::create(advert);
        window->setRootViewController(nav);
        runUntilIdle();
    }
    bool tapPicture() { return UIDriver::tap(advert->adImageView()); }
    bool tapSkip() { return UIDriver::tapText("跳过"); }
    std::shared_ptr<QVMBaseWebViewController> pushedPage() const {
        return std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    }
    // A logged-in user with a gesture lock, who went to the background `idle` seconds ago.
    void lockedUser(long long idle) {
        fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 10);
        auto user = QVMUser::sharedUser();
        user->setUserId("20160001");
        ASSERT_TRUE(user->setGesturePassword("01258"));
        // The background time is stored as a timestamp string, and the lock decision reads how
        // long ago it was.
        defaults()->setString(ext::timeStamp(ext::now() - static_cast<double>(idle)), Advert::kEnterBackgroundKey);
    }

    // The unlock screen a locked user's tap on the picture brings up.
    std::shared_ptr<QVMGestureNormalLoginViewController> unlockScreen() {
        // An hour in the background, well over the two-second threshold.
        lockedUser(3600);
        show();
        EXPECT_TRUE(tapPicture());
        runFor(1);
        return std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(advert->presentedViewController());
    }
    // The login asked for by "other account" on the unlock screen.
    std::shared_ptr<QVMLoginViewController> loginScreen() {
        auto unlock = unlockScreen();
        if (!unlock) return nullptr;
        // The unlock screen's other-account action; the login comes up presented inside its own
        // navigation controller.
        unlock->gestureClickBlock();
        runFor(1);
        auto loginNav = std::dynamic_pointer_cast<ui::NavigationController>(advert->presentedViewController());
        if (!loginNav) return nullptr;
        return std::dynamic_pointer_cast<QVMLoginViewController>(loginNav->viewControllers().front());
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Advert> advert;
    std::shared_ptr<ui::NavigationController> nav;
    int closed = 0;
};

TEST_F(LaunchAdvertScreenTest, ShowsTheCachedPictureFullScreenWithTheSkipButton) {
    show();
    ASSERT_TRUE(advert->adImageView()->image());
    // The test screen is 375x667, so the picture fills it.
    EXPECT_EQ(advert->adImageView()->frame(), ui::Rect(0, 0, 375, 667));
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto skip = advert->dismissButton();
    // The skip button ends 25 points from the right edge: x = 375 - 87 = 288, plus a width of 62,
    // ends at 350. A radius of 15 is half its height, so its ends are round.
    EXPECT_EQ(skip->frame(), ui::Rect(375 - 87, 30, 62, 30));
    EXPECT_EQ(skip->titleLabel()->text(), "跳过");
    EXPECT_EQ(skip->layer()->cornerRadius(), 15);
    EXPECT_EQ(skip->layer()->borderWidth(), 1);
    EXPECT_TRUE(skip->clipsToBounds());
    // needDissappear stays true until a tap opens a link.
    EXPECT_TRUE(advert->needDissappear);
}

TEST_F(LaunchAdvertScreenTest, OnAScreenOfAnotherShapeThePictureFillsItUnsquashed) {
    // The cached picture was made for 375x667.
    gfx::Screen::main()->setSize({320, 480});
    // A new window takes the new screen size.
    window = ui::Window::create();
    window->makeKeyAndVisible();
    show();
    auto picture = advert->adImageView();
    ASSERT_TRUE(picture->image());
    EXPECT_EQ(picture->frame(), ui::Rect(0, 0, 320, 480));
    const ui::Rect drawn = ui::contentRect(picture->contentMode(), picture->image()->size(), picture->bounds());
    EXPECT_NEAR(drawn.width() / drawn.height(), 375.0 / 667, 1e-9);
    // Nothing of the screen left bare, and what overflows is cut.
    EXPECT_TRUE(drawn.minX() <= 1e-9 && drawn.minY() <= 1e-9 && drawn.maxX() >= 320 - 1e-9 && drawn.maxY() >= 480 - 1e-9);
    EXPECT_TRUE(picture->clipsToBounds());
}

// The launch decodes the picture once, at the screen's pixels, for the check
// and the screen; a file that changed after the check is shown as it is now.
TEST_F(LaunchAdvertScreenTest, ThePictureIsDecodedAtTheScreensPixelsAndNeverStale) {
    const double scale = gfx::Screen::main()->scale();
    // Screen pixels for the 375x667 screen; at scale 2 that is 750x1334.
    const int width = int(375 * scale), height = int(667 * scale);
    // Twice the screen's pixels in each direction, at scale 1.
    auto large = gfx::Image::withColor(gfx::Color::redColor(), {double(width * 2), double(height * 2)}, 1);
    ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), large->jpegData(0.8)));
    ASSERT_TRUE(Advert::hasCachedPicture());
    show();
    auto shown = advert->adImageView()->image();
    ASSERT_TRUE(shown);
    // Decoded down to the screen's pixel width while the reported size stays the file's. At scale
    // 2, for example, a 1500-pixel-wide file shows 750 pixels.
    EXPECT_EQ(shown->pixelWidth(), width);
    EXPECT_EQ(shown->size(), (gfx::Size{double(width * 2), double(height * 2)}));
    EXPECT_GT(shown->pixelAt(10, 10).red(), 0.9);

    auto blue = gfx::Image::withColor(gfx::Color::blueColor(), {double(width), double(height)}, 1);
    ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), blue->jpegData(0.8)));
    ASSERT_TRUE(Advert::hasCachedPicture());
    // The file goes back to red after the check decoded blue, so takeCachedPicture must read red
    // instead of reusing the blue decode.
    ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), large->jpegData(0.8)));
    auto now = Advert::takeCachedPicture();
    ASSERT_TRUE(now);
    EXPECT_GT(now->pixelAt(10, 10).red(), 0.9);
}

// A launch starts the decode ahead; the check takes it only for the bytes
// that are in the file when it looks.
TEST_F(LaunchAdvertScreenTest, APictureDecodedAheadIsTakenOnlyForTheFileAsItIs) {
    const double scale = gfx::Screen::main()->scale();
    const double width = 375 * scale, height = 667 * scale;
    auto red = gfx::Image::withColor(gfx::Color::redColor(), {width, height}, 1)->jpegData(0.8);
    auto blue = gfx::Image::withColor(gfx::Color::blueColor(), {width, height}, 1)->jpegData(0.8);
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "file changed after the decode began" : "same file");
        ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), red));
        // Starts a decode of the red file; in the changed case the file is rewritten before the
        // check takes it.
        Advert::decodeCachedPictureAhead();
        if (changed) {
            ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), blue));
        }
        ASSERT_TRUE(Advert::hasCachedPicture());
        auto shown = Advert::takeCachedPicture();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixelWidth(), int(width));
        // Blue only when the file changed after the decode began.
        EXPECT_GT(changed ? shown->pixelAt(10, 10).blue() : shown->pixelAt(10, 10).red(), 0.9);
    }
    // A decode ahead of bytes that are no picture leaves the check false.
    ASSERT_TRUE(fnd::FileManager::writeFile(Advert::adImagePath(), "<html>not a picture</html>"));
    Advert::decodeCachedPictureAhead();
    EXPECT_FALSE(Advert::hasCachedPicture());
}

TEST_F(LaunchAdvertScreenTest, AnUnreadableFileShowsAnEmptyScreenThatStillCloses) {
    fnd::FileManager::writeFile(Advert::adImagePath(), "<html>not a picture</html>");
    show();
    EXPECT_FALSE(advert->adImageView()->image());
    // Just past five seconds, the timer closes the empty screen.
    runFor(5.01);
    EXPECT_EQ(closed, 1);
}

TEST_F(LaunchAdvertScreenTest, ClosesAfterFiveSecondsOnce) {
    show();
    // Checked at 4.9 and 5.1 seconds after show: the close lands in between, and no second close
    // follows later.
    runFor(4.9);
    EXPECT_EQ(closed, 0);
    runFor(0.2);
    EXPECT_EQ(closed, 1);
    runFor(10);
    EXPECT_EQ(closed, 1);
}

TEST_F(LaunchAdvertScreenTest, SkipClosesOnceAndTheTimerThenDoesNothing) {
    show();
    runFor(3);
    ASSERT_TRUE(tapSkip());
    EXPECT_EQ(closed, 1);
    // isClick is set by the skip.
    EXPECT_TRUE(advert->isClick);
    runFor(5);
    EXPECT_EQ(closed, 1);
}

TEST_F(LaunchAdvertScreenTest, ATapOpensTheLinkAndStopsSkipAndTimer) {
    show();
    runFor(1);
    ASSERT_TRUE(tapPicture());
    runFor(1);
    auto page = pushedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, kLink);
    EXPECT_FALSE(advert->needDissappear);
    // After a tap, neither skip nor timer closes the advert: closed stays 0 even 10 seconds later.
    advert->clickDismiss();
    runFor(10);
    EXPECT_EQ(closed, 0);
}

TEST_F(LaunchAdvertScreenTest, ATapWithoutALinkDoesNothing) {
    for (const char* stored : {"#", ""}) {
        // First a stored "#", then no key at all.
        if (*stored)
            defaults()->setString(stored, Advert::kPicLinkKey);
        else
            defaults()->removeObjectForKey(Advert::kPicLinkKey);
        closed = 0;
        show();
        ASSERT_TRUE(tapPicture());
        runFor(1);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << stored;
        EXPECT_TRUE(advert->needDissappear) << stored;
        // 1 + 4.1 seconds is past the five-second timer, which still runs because the tap opened
        // nothing.
        runFor(4.1);
        EXPECT_EQ(closed, 1) << stored;
    }
}

TEST_F(LaunchAdvertScreenTest, TheGesturePatternIsAskedForFromTwoSecondsAway) {
    struct Case {
        bool login;
        bool gesture;
        long long idle;
        bool locked;
    };
    // Each case is login, gesture, seconds in the background, and whether the unlock screen is
    // expected. One second is below the lock and two is enough; without a gesture password or a
    // login, the link opens at once.
    for (const auto& c : std::vector<Case>{{true, true, 2, true},
                                           {true, true, 100000, true},
                                           {true, true, 1, false},
                                           {true, false, 100, false},
                                           {false, false, 100, false}}) {
        if (c.gesture) lockedUser(c.idle);
        else if (c.login) QVMUser::sharedUser()->setUserId("20160001");
        // Stored again for every case, since lockedUser runs only when a gesture password is set.
        defaults()->setString(ext::timeStamp(ext::now() - static_cast<double>(c.idle)), Advert::kEnterBackgroundKey);
        show();
        ASSERT_TRUE(tapPicture());
        runFor(1);
        const bool unlockShown =
            std::dynamic_pointer_cast<QVMGestureNormalLoginViewController>(advert->presentedViewController()) != nullptr;
        EXPECT_EQ(unlockShown, c.locked) << c.idle;
        EXPECT_EQ(pushedPage() != nullptr, !c.locked) << c.idle;
        // Each case tears down its screens and logs out, so the next case starts with neither
        // login nor gesture.
        if (unlockShown) advert->dismissViewControllerAnimated(false);
        window->setRootViewController(nullptr);
        runFor(1);
        QVMUser::sharedUser()->clearGesturePassword();
        QVMUser::sharedUser()->quitLogin();
    }
}

TEST_F(LaunchAdvertScreenTest, ACorrectPatternOpensTheLinkAndStoresTheTime) {
    auto unlock = unlockScreen();
    ASSERT_TRUE(unlock);
    // 30 seconds pass on the unlock screen before the correct pattern.
    runFor(30);
    unlock->correctGestureBlock();
    runFor(1);
    EXPECT_FALSE(advert->presentedViewController());
    auto page = pushedPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, kLink);
    EXPECT_EQ(Advert::idleSeconds(), 1);  // stored when the pattern was right, a second ago
    EXPECT_EQ(closed, 0);
}

TEST_F(LaunchAdvertScreenTest, AnotherAccountLogsOutAndAsksForALogin) {
    auto login = loginScreen();
    ASSERT_TRUE(login);
    // Asking for another account logs the current user out before the login shows.
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());

    // Cancelled: the advert closes two seconds later.
    advert->dismissViewControllerAnimated(false);
    // The login's cancel starts a two-second wait, checked at 1.9 and 2.1 seconds.
    login->loginCancelBlock();
    runFor(1.9);
    EXPECT_EQ(closed, 0);
    runFor(0.2);
    EXPECT_EQ(closed, 1);
}

TEST_F(LaunchAdvertScreenTest, ALoginFromTheAdvertLeavesItAsSkipDoes) {
    auto login = loginScreen();
    ASSERT_TRUE(login);
    // A successful login dismisses the presented screens and closes the advert through the dismiss
    // block, as skip does.
    login->loginSuccessBlock();
    runFor(1);
    EXPECT_FALSE(advert->presentedViewController());
    EXPECT_EQ(closed, 1);
}
