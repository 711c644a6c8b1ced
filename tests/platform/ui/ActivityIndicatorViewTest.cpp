/*
 * Checks that a gray activity indicator, centred in a key window, shows a different picture at
 * each step, returns to its first picture after kSteps steps, and keeps one still picture while
 * stopped. Pictures are compared as 2x snapshots from picture(), and time moves only through
 * runFor. The tests also check that the spinning is driven by the clock alone, with no run-loop
 * timer and no transition left pending.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"

namespace {

using ui::ActivityIndicatorView;

class ActivityIndicatorViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        spinner = ActivityIndicatorView::create(ui::ActivityIndicatorStyle::Gray);
        spinner->setCenter({187, 300});
        window->addSubview(spinner);
    }
    // Renders the spinner at scale 2 and returns its raw pixels, so two pictures compare equal
    // only when every pixel matches.
    std::vector<uint32_t> picture() const { return ui::snapshotImage(spinner, 2)->pixels(); }

    // Length of one step in seconds, the reciprocal of kStepsPerSecond; the loop below samples
    // halfway through each step.
    static constexpr double kStep = 1 / ActivityIndicatorView::kStepsPerSecond;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ActivityIndicatorView> spinner;
};

TEST_F(ActivityIndicatorViewTest, ARunningOneShowsAnotherPictureEachStepAndTheFirstAgainAfterATurn) {
    spinner->startAnimating();
    std::vector<std::vector<uint32_t>> steps;
    for (int i = 0; i < ActivityIndicatorView::kSteps; ++i) {
        steps.push_back(picture());
        // Each new picture is compared with every earlier one, so a repeat within one turn fails
        // and names both step indices.
        for (int j = 0; j < i; ++j) EXPECT_NE(steps[i], steps[j]) << "steps " << j << " and " << i;
        // Within a step it stays as it is.
        runFor(kStep / 2);
        EXPECT_EQ(picture(), steps[i]) << "step " << i;
        runFor(kStep / 2);
    }
    EXPECT_EQ(picture(), steps[0]) << "after a whole turn";

    // Starting it again while it runs does not turn it back.
    runFor(kStep);
    // This call comes one step into the second turn, so the picture must still be step 1; a
    // restart would show step 0 again.
    spinner->startAnimating();
    EXPECT_EQ(picture(), steps[1]);
}

TEST_F(ActivityIndicatorViewTest, TurnsWithNothingRunSoNoCommandWaitsForIt) {
    runUntilIdle();
    spinner->startAnimating();
    // Nothing is scheduled to turn it, and it is no transition a command
    // would settle.
    EXPECT_EQ(runUntilIdle(), 0u);
    // The test reads a negative next fire date as meaning the main run loop has no timer pending.
    EXPECT_LT(fnd::RunLoop::main().nextFireDate(), 0);
    EXPECT_FALSE(harness::UIDriver::transitionRunning());
    // The next step still lies in the future, so the spinner keeps advancing without any scheduled
    // run-loop work.
    EXPECT_GT(spinner->nextStepDate(), fnd::Clock::shared().now());
}

TEST_F(ActivityIndicatorViewTest, AStoppedOneShowsItsStillPictureWhateverTheClock) {
    spinner->setHidesWhenStopped(false);
    const auto still = picture();
    // An infinite next step date marks a stopped spinner; it is checked both before starting and
    // after stopping.
    EXPECT_EQ(spinner->nextStepDate(), std::numeric_limits<double>::infinity());
    spinner->startAnimating();
    runFor(5 * kStep);
    EXPECT_NE(picture(), still);
    spinner->stopAnimating();
    EXPECT_EQ(picture(), still);
    runFor(3 * kStep);
    EXPECT_EQ(picture(), still);
    EXPECT_EQ(spinner->nextStepDate(), std::numeric_limits<double>::infinity());
}

} // namespace
