#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class RunLoopTest : public harness::HarvestTest {};

TEST_F(RunLoopTest, AsyncIsDeferredAndFifo) {
    std::vector<int> order;
    MainQueue::async([&] {
        order.push_back(1);
        MainQueue::async([&] { order.push_back(3); });
    });
    MainQueue::async([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    runUntilIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopTest, TimersAndDelayedCallsFireInTimeOrder) {
    std::vector<std::string> log;
    const double start = Clock::shared().now();
    auto rep = Timer::scheduled(1.0, true, [&](Timer&) { log.push_back("r" + std::to_string(int(Clock::shared().now() - start))); });
    MainQueue::after(2.5, [&] { log.push_back("after"); });
    auto once = Timer::scheduled(1.5, false, [&](Timer&) { log.push_back("once"); });
    runFor(0.9);
    EXPECT_TRUE(log.empty());
    runFor(2.1);
    EXPECT_EQ(log, (std::vector<std::string>{"r1", "once", "r2", "after", "r3"}));
    EXPECT_FALSE(once->isValid());
    EXPECT_DOUBLE_EQ(Clock::shared().now() - start, 3.0);
    rep->invalidate();
    runFor(5);
    EXPECT_EQ(log.size(), 5u);
    EXPECT_EQ(RunLoop::main().timerCount(), 0u);
}

TEST_F(RunLoopTest, FireSetFireDateAndMissedFirings) {
    int n = 0;
    auto t = Timer::scheduled(10, true, [&](Timer&) { ++n; });
    t->fire(); // fires now, schedule unchanged
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(t->isValid());
    t->setFireDate(Clock::shared().now() + 1);
    runFor(1);
    EXPECT_EQ(n, 2);
    // Falling behind skips the missed firings instead of firing them in a burst.
    RunLoop::main().setCurrentMode(RunLoopMode::Tracking);
    runFor(35);
    EXPECT_EQ(n, 2);
    RunLoop::main().setCurrentMode(RunLoopMode::Default);
    runUntilIdle();
    EXPECT_EQ(n, 3);
    runFor(10);
    EXPECT_EQ(n, 4);
    t->setTolerance(0.5);
    EXPECT_DOUBLE_EQ(t->tolerance(), 0.5);
}

// A timer whose block outlasts its interval (a frame drawn on a busy
// machine) is due again as soon as it ends; each turn fires it once, so the
// turn ends and a wait around it sees its condition.
TEST_F(RunLoopTest, ATimerSlowerThanItsIntervalFiresOncePerTurn) {
    int fired = 0;
    auto slow = Timer::scheduled(0.1, true, [&](Timer&) {
        ++fired;
        Clock::shared().advanceTo(Clock::shared().now() + 0.3);
    });
    slow->setFireDate(Clock::shared().now());
    bool task = false;
    MainQueue::async([&] { task = true; });
    // The turn ends (an engine source ready meanwhile may add to its count).
    EXPECT_GE(RunLoop::main().runUntilIdle(), 2u);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(task);
    EXPECT_TRUE(waitFor([&] { return fired == 3; }));
    slow->invalidate();
}

TEST_F(RunLoopTest, ModesGateTimers) {
    int def = 0, common = 0;
    auto d = Timer::scheduled(1, true, [&](Timer&) { ++def; });
    auto c = Timer::create(1, true, [&](Timer&) { ++common; });
    RunLoop::main().addTimer(c, RunLoopMode::Common);
    RunLoop::main().setCurrentMode(RunLoopMode::Tracking);
    runFor(3);
    EXPECT_EQ(def, 0);
    EXPECT_EQ(common, 3);
    RunLoop::main().setCurrentMode(RunLoopMode::Default);
    runFor(1);
    EXPECT_EQ(def, 2); // the late one, then the next on schedule
    d->invalidate();
    c->invalidate();
}

TEST_F(RunLoopTest, InvalidateInsideOwnBlockIsSafe) {
    int n = 0;
    auto t = Timer::scheduled(1, true, [&](Timer& self) {
        ++n;
        self.invalidate();
    });
    t.reset(); // only the run loop holds it now
    runFor(5);
    EXPECT_EQ(n, 1);
}

TEST_F(RunLoopTest, DispatchGroupAcrossThreadsNotifiesOnMain) {
    auto group = DispatchGroup::create();
    std::atomic<int> done{0};
    bool notified = false;
    for (int i = 0; i < 5; ++i) {
        group->enter();
        GlobalQueue::async([&, group] {
            ++done;
            MainQueue::async([group] { group->leave(); });
        });
    }
    group->notify([&] {
        notified = true;
        EXPECT_EQ(done.load(), 5);
    });
    EXPECT_TRUE(waitFor([&] { return notified; }));
}

TEST_F(RunLoopTest, DelayedCallOfZeroRunsOnTheNextTurn) {
    int n = 0;
    MainQueue::after(0, [&] { ++n; });
    MainQueue::after(-1, [&] { ++n; });
    EXPECT_EQ(n, 0); // never inside the call
    runUntilIdle();
    EXPECT_EQ(n, 2);
    EXPECT_DOUBLE_EQ(Clock::shared().now(), Clock::kVirtualEpoch);
}

// Threads start as work needs them, never past the maximum; shutdown runs
// what is queued and the pool starts afresh afterwards.
TEST_F(RunLoopTest, WorkerPoolGrowsWithTheWorkUpToItsMaximum) {
    WorkerPool pool(3);
    std::atomic<int> ran{0};
    for (int i = 0; i < 5; ++i) {
        pool.async([&] { ++ran; });
        pool.drain();
    }
    EXPECT_EQ(ran.load(), 5);
    EXPECT_EQ(pool.threadCount(), 1u);  // one task at a time needs one thread

    std::mutex gate;
    std::unique_lock hold(gate);
    std::atomic<int> inside{0};
    for (int i = 0; i < 5; ++i)
        pool.async([&] {
            ++inside;
            std::lock_guard pass(gate);
            ++ran;
        });
    EXPECT_TRUE(waitFor([&] { return inside.load() == 3; }));
    EXPECT_EQ(pool.threadCount(), 3u);
    hold.unlock();
    pool.shutdown();
    EXPECT_EQ(ran.load(), 10);
    EXPECT_EQ(pool.threadCount(), 0u);
    pool.async([&] { ++ran; });
    pool.drain();
    EXPECT_EQ(ran.load(), 11);
}

// Tasks posted in one go, each waiting until all have started: a task
// queued behind a running one gets a thread of its own, however the burst
// met the workers.
TEST_F(RunLoopTest, WorkerPoolGivesATaskQueuedBehindARunningOneAThread) {
    constexpr int kTasks = 4;
    WorkerPool pool(kTasks);
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<bool> giveUp{false};
    for (int i = 0; i < kTasks; ++i)
        pool.async([&] {
            ++started;
            while (started.load() < kTasks && !giveUp) std::this_thread::yield();
            ++finished;
        });
    EXPECT_TRUE(waitFor([&] { return finished.load() == kTasks; }));
    EXPECT_EQ(started.load(), kTasks);
    giveUp = true;
    pool.drain();
    EXPECT_EQ(pool.threadCount(), size_t(kTasks));
}

TEST_F(RunLoopTest, TheAfterWorkObserverHearsOfADrainThatRanSomethingAndHowMuchItRan) {
    auto& loop = RunLoop::main();
    // What earlier tests left (an engine's own loop, say) runs first.
    loop.runUntilIdle();
    std::vector<size_t> heard;
    loop.setAfterWork([&](size_t ran) { heard.push_back(ran); });
    struct Unset {
        ~Unset() { RunLoop::main().setAfterWork(nullptr); }
    } unset;
    MainQueue::async([] {});
    MainQueue::async([] {});
    auto timer = MainQueue::after(0.5, [] {});
    loop.runUntilIdle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_GE(heard[0], 2u);
    runFor(1);
    ASSERT_GE(heard.size(), 2u);
    EXPECT_GE(heard[1], 1u);
}
