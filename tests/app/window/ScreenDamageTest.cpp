/*
 * Tests app::ScreenDamage through three reads: take() returns the rectangles damaged since the
 * last take, scroll() gives the pixel move found in that take (its area and dy), and
 * nextStepDate() gives when a running animation next needs drawing. Each test builds views on a
 * 375x667 window and calls take() once to discard what building them damaged. It then changes
 * something and checks the next take() against where the change can be seen. The fixture's red
 * ticker lies wholly under an opaque white cover, so a tick shows only when the cover lets it
 * through.
 */
#include <limits>
#include <memory>
#include <vector>

#include "app/window/ScreenDamage.h"
#include "platform/graphics/Image.h"
#include "platform/foundation/Clock.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// A ticking view (a carousel's page) under a full-screen cover (a guide page).
class ScreenDamageTest : public harness::HarvestTest {
protected:
    // The cover is added after the ticker so it lies above it. The final take() empties the damage
    // of building the window, so every test starts from none.
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        ticker = ui::View::create(ui::Rect(0, 20, 375, 190));
        ticker->setBackgroundColor(ui::Color::redColor());
        window->addSubview(ticker);
        cover = ui::View::create(ui::Rect(0, 0, 375, 667));
        cover->setBackgroundColor(ui::Color::whiteColor());
        window->addSubview(cover);
        damage.take();
    }
    // Flips between red and blue, so each call is a real change and never a set to the colour
    // already shown.
    void tick() {
        ticker->setBackgroundColor(ticker->backgroundColor() == ui::Color::redColor() ? ui::Color::blueColor()
                                                                                      : ui::Color::redColor());
    }

    std::shared_ptr<ui::Window> window;
    ui::ViewPtr ticker, cover;
    app::ScreenDamage damage;
};

// A colour change and a move to y 40 both stay inside the cover's full-window frame, so neither
// can show.
TEST_F(ScreenDamageTest, AChangeUnderAnOpaqueViewThatStayedDamagesNothing) {
    tick();
    EXPECT_TRUE(damage.take().empty());
    ticker->setFrame(ui::Rect(0, 40, 375, 190));
    EXPECT_TRUE(damage.take().empty());
}

TEST_F(ScreenDamageTest, AChangeShowsWhereTheViewOverItIsSeeThroughMovedOrWent) {
    struct Case {
        const char* what;
        void (*uncover)(ui::View& cover);
    };
    const std::vector<Case> cases = {
        {"translucent", [](ui::View& c) { c.setBackgroundColor(ui::Color::withWhite(1, 0.5)); }},
        {"faded", [](ui::View& c) { c.setAlpha(0.9); }},
        {"rounded", [](ui::View& c) { c.layer()->setCornerRadius(8); }},
        {"moved", [](ui::View& c) { c.setFrame(ui::Rect(0, 300, 375, 667)); }},
        {"gone", [](ui::View& c) { c.removeFromSuperview(); }},
    };
    // Puts the cover back opaque, full-size and in the window (the "gone" case removed it) and
    // takes the damage, so each case starts from the fixture's state.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->addSubview(cover);
        cover->setFrame(ui::Rect(0, 0, 375, 667));
        cover->setBackgroundColor(ui::Color::whiteColor());
        cover->setAlpha(1);
        cover->layer()->setCornerRadius(0);
        damage.take();
        // The cover changes in the same frame as what it covered.
        c.uncover(*cover);
        tick();
        bool tickerShown = false;
        // Counts only a rectangle holding the ticker's whole frame (0,20,375,190), not pieces of
        // it.
        for (const auto& r : damage.take())
            tickerShown |= r.intersection(ticker->frame()) == ticker->frame();
        EXPECT_TRUE(tickerShown);
    }
}

TEST_F(ScreenDamageTest, APictureCoversOnlyWhenNoneOfItsPixelsIsSeeThrough) {
    // Without its own background the cover is opaque only through the picture it holds.
    cover->setBackgroundColor(std::nullopt);
    auto picture = ui::ImageView::create(ui::Rect(0, 0, 375, 667));
    cover->addSubview(picture);
    picture->setImage(gfx::Image::withColor(ui::Color::greenColor(), {4, 4}));
    damage.take();
    tick();
    EXPECT_TRUE(damage.take().empty());

    // An alpha of 0.99 leaves the picture see-through by a hundredth, enough for the tick to show.
    picture->setImage(gfx::Image::withColor(ui::Color::withWhite(0, 0.99), {4, 4}));
    damage.take();
    tick();
    EXPECT_FALSE(damage.take().empty());
}

TEST_F(ScreenDamageTest, AListScrolledByWholePixelsMovesItsPixelsAndDamagesWhatItUncoversAndWhatLiesOverIt) {
    cover->removeFromSuperview();
    // The list spans y 100 to 500 on screen. Its rows are 50 points tall, and the badge at y 450
    // to 480 lies over its lower part.
    auto list = ui::ScrollView::create(ui::Rect(0, 100, 375, 400));
    list->setBackgroundColor(ui::Color::whiteColor());
    list->setContentSize({375, 3000});
    for (int i = 0; i < 60; ++i) {
        auto row = ui::Label::create();
        row->setFrame(ui::Rect(15, i * 50, 300, 50));
        row->setText("row " + std::to_string(i));
        list->addSubview(row);
    }
    window->addSubview(list);
    auto badge = ui::View::create(ui::Rect(300, 450, 60, 30));
    badge->setBackgroundColor(ui::Color::redColor());
    window->addSubview(badge);
    damage.take();
    auto damaged = [&](const std::vector<ui::Rect>& places, ui::Point p) {
        for (const auto& r : places)
            if (r.contains(p)) return true;
        return false;
    };

    // An offset of 10 moves the content up 10 points within the list's frame. The strip from 490
    // to 500 is uncovered, and the badge, which did not move, must be redrawn where the moved
    // pixels landed.
    list->setContentOffset({0, 10});
    auto places = damage.take();
    ASSERT_TRUE(damage.scroll());
    EXPECT_EQ(damage.scroll()->area, ui::Rect(0, 100, 375, 400));
    EXPECT_EQ(damage.scroll()->dy, 10);
    EXPECT_TRUE(damaged(places, {187, 495})) << "the strip the move uncovered";
    EXPECT_TRUE(damaged(places, {330, 465})) << "the badge over the list";
    EXPECT_TRUE(damaged(places, {330, 455})) << "where the move took the badge's pixels";
    EXPECT_FALSE(damaged(places, {100, 300})) << "rows that moved with the list";

    // A row that changed as it moved is drawn anew.
    std::static_pointer_cast<ui::Label>(list->subviews()[4])->setText("changed");
    list->setContentOffset({0, 20});
    places = damage.take();
    ASSERT_TRUE(damage.scroll());
    // Row 4 starts at content y 200; at offset 20 it shows at 100 + 200 - 20 = 280, and its middle
    // is at 305.
    EXPECT_TRUE(damaged(places, {100, 100 + 4 * 50 - 20 + 25}));

    // Off the screen's pixels the content is drawn anew, all of it.
    list->setContentOffset({0, 20 + 0.3 / gfx::Screen::main()->scale()});
    places = damage.take();
    EXPECT_FALSE(damage.scroll());
    EXPECT_TRUE(damaged(places, {100, 300}));
}

TEST_F(ScreenDamageTest, ARunningIndicatorDamagesOnlyItsOwnPlaceAtEachStepAndAStoppedOneNothing) {
    cover->removeFromSuperview();
    auto spinner = ui::ActivityIndicatorView::create();
    spinner->setFrame(ui::Rect(100, 300, 20, 20));
    spinner->setHidesWhenStopped(false);
    window->addSubview(spinner);
    damage.take();
    // With nothing stepping, the next step date is infinity.
    constexpr double kNever = std::numeric_limits<double>::infinity();
    EXPECT_EQ(damage.nextStepDate(), kNever);
    auto& clock = fnd::Clock::shared();
    // True only when there is damage and every rectangle lies within the spinner's frame grown by
    // one point on each side and contains its centre (110,310).
    auto onlyTheSpinner = [&](const std::vector<ui::Rect>& places) {
        if (places.empty()) return false;
        const ui::Rect around = spinner->frame().insetBy(-1, -1);
        for (const auto& r : places)
            if (!(around.intersection(r) == r) || !r.contains({110, 310})) return false;
        return true;
    };

    spinner->startAnimating();
    EXPECT_TRUE(onlyTheSpinner(damage.take()));
    const double step = 1 / ui::ActivityIndicatorView::kStepsPerSecond;
    // Halfway into a step nothing is damaged; at the reported date the spinner alone is.
    for (int i = 0; i < 3; ++i) {
        const double next = damage.nextStepDate();
        ASSERT_GT(next, clock.now());
        EXPECT_NEAR(next - clock.now(), step, 1e-6);
        runFor(step / 2);
        EXPECT_TRUE(damage.take().empty()) << "within step " << i;
        runFor(next - clock.now());
        EXPECT_TRUE(onlyTheSpinner(damage.take())) << "at step " << i + 1;
    }

    // Stopped, it shows its still picture once and is then as still as the rest.
    spinner->stopAnimating();
    EXPECT_TRUE(onlyTheSpinner(damage.take()));
    EXPECT_EQ(damage.nextStepDate(), kNever);
    runFor(1);
    EXPECT_TRUE(damage.take().empty());

    // Hidden while running, it damages nothing either.
    spinner->startAnimating();
    spinner->setHidden(true);
    // Discards the damage of starting and hiding, so only what stepping would add is checked.
    damage.take();
    runFor(step);
    EXPECT_TRUE(damage.take().empty());
    EXPECT_EQ(damage.nextStepDate(), kNever);
}

} // namespace
