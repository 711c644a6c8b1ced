/*
 * Tests the robo-advisor guide view: the subviews it builds, their layout in proportion to the
 * screen, and the chained turning of its two inner rings. Rotation is checked both through the
 * angle1 and angle2 fields and through the angle read back from each ring's transform, with ring 2
 * turning forward and ring 3 backward. The tests show the chain running only while the view is in
 * a window, in steps of 60° a second. It stops when a step ends without a window and resumes from
 * the angle reached. The fixture owns the view and removes it from the window in tear-down before
 * draining pending work.
 */
#include <cmath>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "products/robo/QVMRoboAdvisorGuideView.h"
#include "tests/shell/base/ScreenFixture.h"

namespace {

// The angle a ring shows, in degrees within (-180, 180].
double shownDegrees(const ui::ViewPtr& ring) {
    const auto& t = ring->transform();
    // atan2(b, a) recovers a rotation's angle in degrees. For 60°, a is 0.5 and b is about 0.866,
    // which gives 60.
    return std::atan2(t.b, t.a) * 180 / std::numbers::pi;
}

// An angle folded into (-180, 180].
double folded(double degrees) {
    // fmod keeps the sign of its input, so d starts in (-360, 360) and the two adjustments fold it
    // into (-180, 180]. For example, 420 becomes 60, and -300 becomes 60.
    double d = std::fmod(degrees, 360);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// The guide view on a shown window (the stack's screens play no part).
class GuideViewTest : public ScreenTest {
protected:
    void TearDown() override {
        // Taking the view out of the window lets the running step end without a window, and
        // runUntilIdle drains that step before the base tear-down.
        if (guide) guide->removeFromSuperview();
        guide.reset();
        runUntilIdle();
        ScreenTest::TearDown();
    }

    std::shared_ptr<QVMRoboAdvisorGuideView> make() {
        const auto screen = gfx::Screen::main()->size();
        // The view is as wide as the screen and 49 points shorter than it.
        guide = QVMRoboAdvisorGuideView::create(ui::Rect(0, 0, screen.width, screen.height - 49));
        return guide;
    }
    void enter() { window->addSubview(guide); }
    void leave() { guide->removeFromSuperview(); }

    // Both rings stand at the given angles (ring 2 clockwise, ring 3 the other way).
    void expectTurned(double degrees) {
        // The angle fields keep growing past 360, while a transform only shows the angle modulo
        // 360. The readings are therefore folded before comparing, so 420 matches a ring shown at
        // 60.
        EXPECT_DOUBLE_EQ(guide->angle1, degrees);
        EXPECT_DOUBLE_EQ(guide->angle2, degrees);
        EXPECT_NEAR(folded(shownDegrees(guide->imageView2()) - degrees), 0, 1e-6);
        EXPECT_NEAR(folded(shownDegrees(guide->imageView3()) + degrees), 0, 1e-6);
    }

    std::shared_ptr<QVMRoboAdvisorGuideView> guide;
};

TEST_F(GuideViewTest, BuildsTheTitleRingsAndButtons) {
    make();
    EXPECT_TRUE(guide->isUserInteractionEnabled());
    ASSERT_TRUE(guide->image());
    EXPECT_EQ(guide->image()->name(), "Roboadvisor_Bg");
    EXPECT_EQ(guide->titleLabel()->text(), "您的专属智能投资管家");
    EXPECT_EQ(guide->titleLabel()->superview(), guide->titleBgView());
    EXPECT_EQ(guide->centerLabel()->text(), "智能");
    EXPECT_EQ(guide->descriptionLabel()->text(), "开启我的智能投资");
    EXPECT_EQ(guide->descriptionLabel()->superview(), guide->testButton());
    EXPECT_EQ(guide->moreButton()->currentTitle(), "了解更多");
    EXPECT_EQ(guide->testButton()->backgroundImageForState(ui::ControlStateHighlighted)->name(), "button－over");
    // Later subviews lie above earlier ones: the rings in order, the buttons on top.
    const auto& order = guide->subviews();
    // The view has eight subviews. The first ring is at index 1, the fourth at 4, and the
    // learn-more button last, at 7.
    ASSERT_EQ(order.size(), 8u);
    EXPECT_EQ(order[1], guide->imageView1());
    EXPECT_EQ(order[4], guide->imageView4());
    EXPECT_EQ(order[7], guide->moreButton());
}

TEST_F(GuideViewTest, AViewNeverInAWindowNeverTurns) {
    make();
    runFor(10);
    EXPECT_FALSE(guide->isAnimating1());
    EXPECT_FALSE(guide->isAnimating2());
    expectTurned(0);
    EXPECT_TRUE(guide->imageView2()->transform().isIdentity());
}

TEST_F(GuideViewTest, TurnsSixtyDegreesASecondInOppositeDirectionsHiddenOrNot) {
    make();
    enter();
    // The first step heads for the angle already shown.
    expectTurned(0);
    runFor(1);
    expectTurned(60);
    // Hiding the view does not stop the chain: after 4 more seconds, four more steps make 240.
    guide->setHidden(true);
    runFor(3);
    expectTurned(240);
    runFor(3);
    expectTurned(420);  // the angles keep growing
}

TEST_F(GuideViewTest, LeavingStopsTheChainAndComingBackContinuesFromTheAngleReached) {
    make();
    enter();
    // At 2.5 seconds two steps have ended, giving 120, and the third is running.
    runFor(2.5);
    expectTurned(120);
    leave();
    // The step running when the view left ends at 3 seconds with no window. No further step
    // starts, and 5 more seconds leave the angle at 120.
    runFor(0.5);  // the running step ends without a window: the chain stops
    EXPECT_FALSE(guide->isAnimating1());
    runFor(5);
    expectTurned(120);
    enter();
    EXPECT_TRUE(guide->isAnimating1());
    EXPECT_TRUE(guide->isAnimating2());
    // The chain that starts on return first heads for 120, the angle already shown, and only the
    // step after it reaches 180.
    runFor(0.99);  // the new chain's first second shows no motion
    expectTurned(120);
    runFor(0.01);
    expectTurned(180);
}

TEST_F(GuideViewTest, AQuickTripOutAndBackKeepsOneChain) {
    make();
    enter();
    runFor(2.5);
    leave();
    // The view returns before the running step ends at 3 seconds, so that step sees a window and
    // the same chain goes on to 180 at 3 seconds and 360 at 6.
    enter();  // back before the running step ends
    runFor(0.5);
    expectTurned(180);
    runFor(3);
    // One step a second, not two: a second chain would have doubled this.
    expectTurned(360);
}

struct LayoutCase {
    double width, height;
};

class GuideLayoutTest : public GuideViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(GuideLayoutTest, PlacesEverythingByTheScreensProportions) {
    const auto [W, H] = GetParam();
    gfx::Screen::main()->setSize({W, H}, 2);
    make();
    guide->layoutIfNeeded();
    const double h = H - 49;
    constexpr double eps = 1e-6;

    const auto titleBg = guide->titleBgView()->frame();
    EXPECT_NEAR(titleBg.width(), W * 269 / 375, eps);
    EXPECT_NEAR(titleBg.height(), H * 67 / 667, eps);
    EXPECT_NEAR(titleBg.midX(), W / 2, eps);
    EXPECT_NEAR(titleBg.y(), 20, eps);
    const auto label = guide->titleLabel()->frame();
    EXPECT_NEAR(label.y(), 0, eps);
    EXPECT_NEAR(label.width(), titleBg.width(), eps);
    EXPECT_NEAR(label.height(), titleBg.height(), eps);  // within its backdrop

    // t is the bottom of the title backdrop, its height plus 20. b is the test button's height
    // plus 70. On 375 by 667, h is 618, t is 87 and b is 146, so the first ring's centre is at 87
    // + (618 − 87 − 146) / 2 = 279.5.
    const double t = H * 67 / 667 + 20, b = H * 76 / 667 + 70;
    const auto ring1 = guide->imageView1()->frame();
    EXPECT_NEAR(ring1.midX(), W / 2, eps);
    EXPECT_NEAR(ring1.midY(), t + (h - t - b) * 0.5, eps);
    EXPECT_NEAR(ring1.width(), W * 339 / 375, eps);
    EXPECT_NEAR(ring1.height(), H * 271 / 667, eps);
    // Rings 2 to 4 are square, sized 107, 67 and 46 per 375 points of width, and they share the
    // first ring's centre.
    const double sides[] = {W * 107 / 375, W * 67 / 375, W * 46 / 375};
    const std::shared_ptr<ui::ImageView> rings[] = {guide->imageView2(), guide->imageView3(), guide->imageView4()};
    for (int i = 0; i < 3; ++i) {
        const auto f = rings[i]->frame();
        EXPECT_NEAR(f.width(), sides[i], eps) << i;
        EXPECT_NEAR(f.height(), sides[i], eps) << i;
        EXPECT_NEAR(f.midX(), ring1.midX(), eps) << i;
        EXPECT_NEAR(f.midY(), ring1.midY(), eps) << i;
    }
    EXPECT_NEAR(guide->centerLabel()->frame().midY(), ring1.midY(), eps);

    const auto more = guide->moreButton()->frame();
    EXPECT_NEAR(more.maxY(), h - 30, eps);
    EXPECT_NEAR(more.midX(), W / 2, eps);
    const auto test = guide->testButton()->frame();
    EXPECT_NEAR(test.maxY(), more.y() - 20, eps);
    EXPECT_NEAR(test.width(), W * 318 / 375, eps);
    EXPECT_NEAR(test.height(), H * 76 / 667, eps);
    const auto text = guide->descriptionLabel()->frame();
    // The description label is a subview of the test button, so it is centred in the button's own
    // coordinates, with an icon 5 points from each side.
    EXPECT_NEAR(text.midX(), test.width() / 2, eps);
    EXPECT_NEAR(guide->leftIconImageView()->frame().maxX(), text.x() - 5, eps);
    EXPECT_NEAR(guide->rightIconImageView()->frame().x(), text.maxX() + 5, eps);
    EXPECT_NEAR(guide->rightIconImageView()->frame().midY(), test.height() / 2, eps);
}

INSTANTIATE_TEST_SUITE_P(Screens, GuideLayoutTest,
                         ::testing::Values(LayoutCase{375, 667}, LayoutCase{320, 568}));

TEST_F(GuideViewTest, ATurnedRingKeepsItsSizeWhenLaidOutAgain) {
    make();
    enter();
    // After 1.5 seconds the first step has ended, so ring 2 is at 60° and ring 3 at −60°.
    runFor(1.5);  // ring 2 at 60°, ring 3 at −60°
    guide->setFrame(ui::Rect(0, 0, 375, 600));
    guide->layoutIfNeeded();
    // The rings are rotated, so their sizes are read from bounds. With a 375-point width they must
    // still be 107 and 67, and ring 3 must stay centred on ring 1.
    EXPECT_NEAR(guide->imageView2()->bounds().width(), 375.0 * 107 / 375, 1e-6);
    EXPECT_NEAR(guide->imageView3()->bounds().height(), 375.0 * 67 / 375, 1e-6);
    EXPECT_NEAR(guide->imageView3()->center().x, guide->imageView1()->center().x, 1e-6);
}

} // namespace
