/*
 * Checks the shade guide overlay. For the home module it checks the guide's layout on three screen
 * sizes. For the mine module it checks that the mark moves down once a user id is set. It also
 * checks `showOnce`, which adds the guide to the key window only while its defaults key is unset;
 * the first touch sets that key and runs `dismissBlock`, and the view leaves its superview after a
 * short delay.
 */
#include "core/session/QVMUser.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMShadeGuideView.h"

class ShadeGuideViewTest : public harness::HarvestTest {
protected:
    // Compares each part of the frame within 1e-6, because the expected values come from screen
    // fractions such as W * 194 / 375, which are often not whole numbers.
    static void expectRect(const ui::Rect& r, double x, double y, double w, double h) {
        EXPECT_NEAR(r.x(), x, 1e-6);
        EXPECT_NEAR(r.y(), y, 1e-6);
        EXPECT_NEAR(r.width(), w, 1e-6);
        EXPECT_NEAR(r.height(), h, 1e-6);
    }
};

TEST_F(ShadeGuideViewTest, HomeMarksOnEveryScreenSize) {
    for (auto size : {gfx::Size{375, 667}, gfx::Size{320, 480}, gfx::Size{414, 736}}) {
        SCOPED_TRACE(size.width);
        gfx::Screen::main()->setSize(size);
        const double W = size.width, H = size.height;
        auto v = QVMShadeGuideView::initGuideViewModule(QVMShadeGuideModuleHome);
        v->layoutIfNeeded();
        // The circle's top scales with width. At 375 wide it is 194 + 41 = 235; at 320 wide it is
        // 320 * 194 / 375 + 41 ≈ 206.55.
        const double top1 = W * 194 / 375 + 41;
        // L is the space left between the circle and the tab bar, split between the two connectors
        // after the fixed gaps (10 + 15 + 15 + 10 = 50) and the 41-high text. At 375×667 that is
        // (618 - 338 - 50 - 41) / 2 = 94.5, which leaves a 15-point gap between the text's bottom
        // (498.5) and the lower connector's top (513.5).
        const double L = (H - 49 - (top1 + 103) - 50 - 41) / 2;
        expectRect(v->frame(), 0, 0, W, H);
        // The tab bar stays undimmed.
        expectRect(v->homeGuideBgView()->frame(), 0, 0, W, H - 49);
        // 5W/8 is the horizontal centre for the circle, the connectors and the text; each frame's
        // x is that centre minus half its width (60, 5.5 or 88.5).
        expectRect(v->homeGuideIcon(1)->frame(), W / 2 + W / 8 - 60, top1, 120, 103);
        // Both connectors on the circle's centre line, as the text under it.
        expectRect(v->homeGuideIcon(2)->frame(), W / 2 + W / 8 - 5.5, top1 + 103 + 10, 11, L);
        expectRect(v->homeGuideIcon(3)->frame(), W / 2 + W / 8 - 88.5, top1 + 103 + 10 + L + 15, 177, 41);
        expectRect(v->homeGuideIcon(4)->frame(), W / 2 + W / 8 - 5.5, H - 49 - 10 - L, 11, L);
        EXPECT_EQ(v->homeGuideIcon(2)->image()->name(), "HomeShadeIcon2");
    }
}

TEST_F(ShadeGuideViewTest, MineMarkSitsLowerForALoggedInUser) {
    const double W = 375, H = 667;
    auto out = QVMShadeGuideView::initGuideViewModule(QVMShadeGuideModuleMine);
    out->layoutIfNeeded();
    // At 375×667 this expects x = 4, y = 168 + 54 = 222, width 367 and height 210.
    expectRect(out->mineGuideIcon()->frame(), (W - W * 367 / 375) / 2, H * 168 / 667 + 54, W * 367 / 375, H * 210 / 667);
    // Once a user id is set, the same module is expected to sit H * 25 / 667 lower, which is 25
    // points at this height.
    QVMUser::sharedUser()->setUserId(std::string("20160001"));
    auto in = QVMShadeGuideView::initGuideViewModule(QVMShadeGuideModuleMine);
    in->layoutIfNeeded();
    EXPECT_NEAR(in->mineGuideIcon()->frame().y() - out->mineGuideIcon()->frame().y(), H * 25 / 667, 1e-6);
}

TEST_F(ShadeGuideViewTest, FirstTouchClosesItOncePerInstallation) {
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    int dismissed = 0;
    // The key has not been set yet, so `showOnce` returns a view and places it on the key window
    // made above.
    auto v = QVMShadeGuideView::showOnce(QVMShadeGuideModuleHome, "kQVMHomeShadeViewShowed");
    ASSERT_TRUE(v);
    // Wraps the view's own `dismissBlock` so the test can count calls while the original still
    // does the closing.
    auto block = v->dismissBlock;
    v->dismissBlock = [&] {
        ++dismissed;
        block();
    };
    ASSERT_EQ(v->superview(), window);
    // A touch on a mark counts as well.
    auto mark = v->homeGuideIcon(1)->frame();
    ui::TouchSequence::tap(window, {mark.x() + 5, mark.y() + 5});
    // The second tap reaches the window after the guide has begun closing, and it must not run the
    // dismiss block again.
    ui::TouchSequence::tap(window, {10, 10});
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(fnd::UserDefaults::standardUserDefaults()->boolForKey("kQVMHomeShadeViewShowed"));
    // Removal is delayed: the view is still attached at 0.34 s and gone by 0.36 s.
    runFor(0.34);
    EXPECT_TRUE(v->superview());
    runFor(0.02);
    EXPECT_FALSE(v->superview());
    // The key is now set, so a second home guide is refused.
    EXPECT_FALSE(QVMShadeGuideView::showOnce(QVMShadeGuideModuleHome, "kQVMHomeShadeViewShowed"));
    // Untouched, the mine mark comes back at the next load.
    EXPECT_TRUE(QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, "kQVMMineShadeViewShowed"));
    // Both calls return a view, because the key is only written when the guide is touched.
    EXPECT_TRUE(QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, "kQVMMineShadeViewShowed"));
}
