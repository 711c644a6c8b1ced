/*
 * Drives a ScrollView with scripted drags and releases on the simulated clock, then checks
 * offsets, the order of delegate callbacks, run loop modes, paging, animated offsets and the
 * pull-to-refresh header and footer. The fixture puts a 320×400 scroll view holding 2000 points of
 * content on a key window and attaches a ScrollRecorder as its delegate. driveDrag moves the
 * content against the finger's translation, so a translation of −100 raises offset.y by 100.
 * driveRelease hands over a velocity, after which runFor lets deceleration, bounce and refresh
 * timers play out.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

using namespace ui;
using ::testing::ElementsAre;

namespace {

// Keeps two logs: calls for named drag, deceleration and animation events, and modes sampled on
// every didScroll plus once at endDecelerate, so a test can see which run loop mode a motion ran
// in from its first step to its last.
struct ScrollRecorder : ScrollViewDelegate {
    std::vector<std::string> calls;
    std::vector<fnd::RunLoopMode> modes;
    int scrolls = 0;
    void scrollViewDidScroll(ScrollView&) override {
        ++scrolls;
        modes.push_back(fnd::RunLoop::main().currentMode());
    }
    void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("beginDrag"); }
    void scrollViewWillEndDragging(ScrollView&, Point, Point&) override { calls.push_back("willEndDrag"); }
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
        calls.push_back(std::string("endDrag ") + (decelerate ? "decelerate" : "stop"));
    }
    void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("beginDecelerate"); }
    void scrollViewDidEndDecelerating(ScrollView& sv) override {
        calls.push_back("endDecelerate");
        modes.push_back(fnd::RunLoop::main().currentMode());
        (void)sv;
    }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { calls.push_back("endAnimation"); }
};

class ScrollRefreshTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
        window->makeKeyAndVisible();
        scroll = ScrollView::create(Rect(0, 0, 320, 400));
        scroll->setContentSize({320, 2000});
        window->addSubview(scroll);
        recorder = std::make_shared<ScrollRecorder>();
        scroll->setDelegate(recorder);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> scroll;
    std::shared_ptr<ScrollRecorder> recorder;
};

TEST_F(ScrollRefreshTest, DragAndFlingRunInTrackingModeAndSettleOnTheClock) {
    scroll->driveDrag({0, -100});
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset().y, 100);
    EXPECT_EQ(fnd::RunLoop::main().currentMode(), fnd::RunLoopMode::Tracking);
    // Default-mode timers wait while the finger is down; common-mode ones do not.
    int defaultFired = 0;
    fnd::Timer::scheduled(0.05, false, [&](fnd::Timer&) { ++defaultFired; });
    runFor(0.1);
    EXPECT_EQ(defaultFired, 0);

    scroll->driveRelease({0, 1000});
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_TRUE(scroll->isDecelerating());
    runFor(3);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(defaultFired, 1);
    // The expected rest for the 1000 pt/s release is 100 + 1000 × 0.998 / 0.002 / 1000 = 100 + 499
    // = 599.
    EXPECT_NEAR(scroll->contentOffset().y, 100 + 1000 * 0.998 / 0.002 / 1000, 1e-6);
    EXPECT_THAT(recorder->calls, ElementsAre("beginDrag", "willEndDrag", "endDrag decelerate", "beginDecelerate",
                                             "endDecelerate"));
    // Both the first didScroll and endDecelerate saw Tracking, so the fling keeps the Tracking
    // mode until it stops.
    EXPECT_EQ(recorder->modes.front(), fnd::RunLoopMode::Tracking);
    EXPECT_EQ(recorder->modes.back(), fnd::RunLoopMode::Tracking);
    EXPECT_EQ(fnd::RunLoop::main().currentMode(), fnd::RunLoopMode::Default);
}

TEST_F(ScrollRefreshTest, OverscrollBouncesBackAndNoBounceClamps) {
    // A downward translation of 80 at the top pulls the offset to −80, and on release it springs
    // back to 0. With bounces off the same pull clamps at 0 and the release reports no
    // deceleration; with scrolling disabled a drag does not start.
    scroll->driveDrag({0, 80});
    EXPECT_EQ(scroll->contentOffset().y, -80);
    scroll->driveRelease();
    runFor(1);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->setBounces(false);
    scroll->driveDrag({0, 80});
    EXPECT_EQ(scroll->contentOffset().y, 0);
    scroll->driveRelease();
    EXPECT_EQ(recorder->calls.back(), "endDrag stop");
    scroll->setScrollEnabled(false);
    scroll->driveDrag({0, -50});
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollRefreshTest, ContentThatShrinksBelowTheOffsetComesBackUnlessTheFingerHoldsIt) {
    scroll->setContentOffset({0, 1600});
    const int before = recorder->scrolls;
    // An offset of 1600 in 600 points of content under a 400-point view exceeds the largest
    // offset, 600 − 400 = 200, so it is pulled to 200 and didScroll fires.
    scroll->setContentSize({320, 600});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 200));
    EXPECT_GT(recorder->scrolls, before);
    // Shorter than the view: back to the top (within the insets).
    scroll->setContentInset({20, 0, 0, 0});
    // 100 points is shorter than the view, so the offset goes to the top less the 20-point top
    // inset, −20.
    scroll->setContentSize({320, 100});
    EXPECT_EQ(scroll->contentOffset(), Point(0, -20));
    // Growing content or an offset within it stays where it is.
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 300});
    // The largest offset is now 1000 − 400 = 600, which still covers 300, so nothing moves.
    scroll->setContentSize({320, 1000});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 300));
    // While the finger drags, the content follows the finger only.
    scroll->driveDrag({0, -400});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 700));
    // The finger holds the content at 700, so shrinking it to 500 leaves the offset there; after
    // release it bounces back to 500 − 400 = 100.
    scroll->setContentSize({320, 500});
    EXPECT_EQ(scroll->contentOffset(), Point(0, 700));
    scroll->driveRelease();
    runFor(2);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 100));
}

TEST_F(ScrollRefreshTest, ContentThatShrinksDuringAFlingEndsAtTheNewEnd) {
    // A filter with fewer rows answers while the list still coasts toward its end.
    struct Case {
        const char* what;
        double height;
        double rest;
    };
    // Each rest point is the new content height less the 400-point view (863 − 400 = 463), or 0
    // when the content is shorter than the view.
    for (const Case& c : {Case{"shorter list", 863, 463}, Case{"shorter than the view", 120, 0}}) {
        SCOPED_TRACE(c.what);
        scroll->setContentSize({320, 2000});
        scroll->setContentOffset({0, 0});
        scroll->driveDrag({0, -300});
        scroll->driveRelease({0, 3000});
        runFor(0.2);
        ASSERT_TRUE(scroll->isDecelerating());
        const double during = scroll->contentOffset().y;
        scroll->setContentSize({320, c.height});
        // Shrinking the content mid-fling does not make the offset jump; only the end point of the
        // motion moves.
        EXPECT_EQ(scroll->contentOffset().y, during);  // the motion carries on from where it is
        runFor(3);
        EXPECT_FALSE(scroll->isDecelerating());
        EXPECT_EQ(scroll->contentOffset(), Point(0, c.rest));
        EXPECT_EQ(recorder->calls.back(), "endDecelerate");
        recorder->calls.clear();
    }
    // A motion whose end stays inside the shorter content is not moved.
    scroll->setContentSize({320, 2000});
    scroll->setContentOffset({0, 0});
    scroll->driveDrag({0, -100});
    scroll->driveRelease({0, 200});
    runFor(0.1);
    scroll->setContentSize({320, 1500});
    runFor(3);
    EXPECT_NEAR(scroll->contentOffset().y, 100 + 200 * 0.998 / 0.002 / 1000, 1e-6);
}

// The content is four 320-point pages. A 60-point drag plus a 300 pt/s fling goes on to the next
// page, 320. From there another 60-point drag, to 380, released with no velocity returns to 320,
// because 380 is nearer to 320 than to 640.
TEST_F(ScrollRefreshTest, PagingStopsOnTheNextPageInTheDirectionOfTheFling) {
    scroll->setContentSize({320 * 4, 400});
    scroll->setPagingEnabled(true);
    scroll->driveDrag({-60, 0});
    scroll->driveRelease({300, 0});
    runFor(1);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    scroll->driveDrag({-60, 0});
    scroll->driveRelease({});  // no velocity: the nearest page
    runFor(1);
    EXPECT_EQ(scroll->contentOffset().x, 320);
}

// An animated set starts moving at once but is still short of 300. It reaches 300 within 0.31 s
// over several didScroll calls and ends with endAnimation alone, with no drag or deceleration
// events.
TEST_F(ScrollRefreshTest, AnimatedOffsetEndsWithTheAnimationCallback) {
    scroll->setContentOffset({0, 300}, true);
    EXPECT_LT(scroll->contentOffset().y, 300);
    runFor(0.31);
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_THAT(recorder->calls, ElementsAre("endAnimation"));
    EXPECT_GT(recorder->scrolls, 1);
}

TEST_F(ScrollRefreshTest, AMotionSteppedByADisplaysFramesIsWhereItsTimeSaysAndTakesNoStepOfItsOwnBetween) {
    scroll->setContentOffset({0, 300}, true);
    ASSERT_TRUE(scroll->isMoving());
    // A display's frame between two of the motion's own steps: it shows the
    // motion where it is then (eased out over 0.3 s, on whole pixels).
    runFor(0.025);
    const int scrolls = recorder->scrolls;
    scroll->stepMotion();
    const double f = 0.025 / 0.3, scale = gfx::Screen::main()->scale();
    EXPECT_NEAR(scroll->contentOffset().y, 300 * (1 - (1 - f) * (1 - f)), 0.5 / scale + 1e-9);
    EXPECT_EQ(recorder->scrolls, scrolls + 1);
    // Its own next step waits a frame from there (not at 2/60 s).
    runFor(0.015);
    EXPECT_EQ(recorder->scrolls, scrolls + 1);
    runFor(0.3);
    EXPECT_FALSE(scroll->isMoving());
    EXPECT_EQ(scroll->contentOffset().y, 300);
    EXPECT_THAT(recorder->calls, ElementsAre("endAnimation"));
}

TEST_F(ScrollRefreshTest, PullingPastTheHeaderAndReleasingRefreshesUntilEnded) {
    int refreshes = 0;
    scroll->setRefreshHeader(RefreshHeader::create([&] { ++refreshes; }));
    auto header = scroll->refreshHeader();
    // The header is 54 points tall and sits just above the content, at y −54. A 40-point pull
    // leaves it Idle, while an 80-point pull passes 54 and turns it Pulling. Release starts
    // refreshing, but the action waits kActionDelay. Meanwhile the offset is held at −54 so the
    // header stays visible, and endRefreshing brings the inset and offset back to 0.
    EXPECT_EQ(header->frame(), Rect(0, -54, 320, 54));
    // Not far enough: nothing.
    scroll->driveDrag({0, 40});
    EXPECT_EQ(header->state(), RefreshState::Idle);
    scroll->driveRelease();
    runFor(1);
    EXPECT_EQ(refreshes, 0);

    scroll->driveDrag({0, 80});
    EXPECT_EQ(header->state(), RefreshState::Pulling);
    EXPECT_EQ(header->stateLabel()->text(), "松开立即刷新");
    scroll->driveRelease();
    EXPECT_TRUE(header->isRefreshing());
    EXPECT_EQ(refreshes, 0);
    runFor(RefreshComponent::kActionDelay);
    EXPECT_EQ(refreshes, 1);
    runFor(1);
    EXPECT_EQ(scroll->contentOffset().y, -54);  // held in view while refreshing
    header->endRefreshing();
    runFor(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);

    // Removing the header also detaches its view from the scroll view.
    scroll->setRefreshHeader(nullptr);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(scroll->refreshHeader(), nullptr);
}

TEST_F(ScrollRefreshTest, AHeaderLetsAShortContentBePulled) {
    scroll->setContentSize({320, 100});
    int refreshes = 0;
    scroll->setRefreshHeader(RefreshHeader::create([&] { ++refreshes; }));
    // Setting a header turns on vertical bounce, so content shorter than the view can still be
    // pulled past 54 points.
    EXPECT_TRUE(scroll->alwaysBounceVertical());
    scroll->driveDrag({0, 80});
    scroll->driveRelease();
    runFor(RefreshComponent::kActionDelay);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ScrollRefreshTest, BackFooterLoadsMoreAfterPullingPastTheEndAndStopsWithNoMoreData) {
    int loads = 0;
    scroll->setRefreshFooter(RefreshFooter::create([&] { ++loads; }));
    auto footer = scroll->refreshFooter();
    // The footer sits at the content's end, y 2000. At offset 1600 that end is at the view's
    // bottom edge, so a 50-point upward drag loads once and adds a 44-point bottom inset. After
    // NoMoreData the inset goes and further pulls do not load until resetNoMoreData returns the
    // footer to Idle.
    EXPECT_EQ(footer->frame().y(), 2000);
    scroll->setContentOffset({0, 1600});  // the end of the content at the bottom edge
    scroll->driveDrag({0, -50});
    scroll->driveRelease();
    runFor(1);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(scroll->contentInset().bottom, 44);
    footer->endRefreshingWithNoMoreData();
    EXPECT_EQ(footer->state(), RefreshState::NoMoreData);
    EXPECT_EQ(scroll->contentInset().bottom, 0);
    scroll->driveDrag({0, -80});
    scroll->driveRelease();
    runFor(1);
    EXPECT_EQ(loads, 1);
    footer->resetNoMoreData();
    EXPECT_EQ(footer->state(), RefreshState::Idle);
    // The footer follows the content's end.
    scroll->setContentSize({320, 3000});
    EXPECT_EQ(footer->frame().y(), 3000);
}

TEST_F(ScrollRefreshTest, RefreshCanBeginInCodeAndEndingTwiceIsHarmless) {
    int refreshes = 0;
    scroll->setRefreshHeader(RefreshHeader::create([&] { ++refreshes; }));
    // Beginning twice runs the action once and holds the header in view at −54, and ending twice
    // leaves the top inset at 0. Removing the header right after beginning, before kActionDelay
    // has passed, drops the pending action and gives back the inset.
    scroll->refreshHeader()->beginRefreshing();
    scroll->refreshHeader()->beginRefreshing();
    runFor(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(scroll->contentOffset().y, -54);
    scroll->refreshHeader()->endRefreshing();
    scroll->refreshHeader()->endRefreshing();
    runFor(1);
    EXPECT_EQ(scroll->contentInset().top, 0);
    // Removed while refreshing: the inset comes back and the action never runs.
    scroll->refreshHeader()->beginRefreshing();
    scroll->setRefreshHeader(nullptr);
    runFor(1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(scroll->contentInset().top, 0);
}

} // namespace
