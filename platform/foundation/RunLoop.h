#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fnd {

class Timer;

enum class RunLoopMode { Default, Tracking, Common };

// The main run loop: a queue of tasks and a set of timers, all run on the
// thread that drives it. Tasks may be posted from any thread.
class RunLoop {
public:
    static RunLoop& main();

    // Thread-safe; the task runs on a later turn, never inside this call.
    // A loop asleep in its wait is woken at once; one that is busy is not
    // signalled at all (it takes the task at its next turn).
    void post(std::function<void()> task);

    void addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode = RunLoopMode::Default);
    void removeTimer(const Timer* timer);

    // Default normally; Tracking while a scroll view is dragged.
    RunLoopMode currentMode() const;
    void setCurrentMode(RunLoopMode mode);

    // Runs every task and timer that is due now (tasks they post included).
    // Returns the number of callbacks run.
    size_t runUntilIdle();
    // Virtual clock: advances time in steps to each due timer, in time order.
    // Real clock: waits in real time, running what falls due.
    void runFor(double seconds);
    // Runs what comes (tasks from other threads included) until pred holds or
    // realTimeout seconds of real time pass; never advances a virtual clock.
    bool runUntil(const std::function<bool()>& pred, double realTimeout);
    // The app's loop: real clock until stop().
    void run();
    void stop();

    // Drops every task and timer (test isolation).
    void reset();

    // Another event loop on this thread (the web engine's), driven from this
    // one: `dispatch` runs what it has ready without blocking and says whether
    // it ran anything; `wait` blocks up to the given real seconds or until
    // `wake` (callable from any thread) or an event of its own. Kept by reset().
    struct ExternalLoop {
        std::function<bool()> dispatch;
        std::function<void(double)> wait;
        std::function<void()> wake;
    };
    void setExternalLoop(std::shared_ptr<const ExternalLoop> loop);

    // Called on the loop's thread after runUntilIdle ran something, before
    // the loop waits (where drawing commits what the callbacks changed),
    // with the number of callbacks it ran (tasks, timers, rounds of the
    // external loop).
    void setAfterWork(std::function<void(size_t ran)> observer) { afterWork_ = std::move(observer); }

    size_t pendingTaskCount() const;
    size_t timerCount() const;
    // Fire date of the earliest scheduled timer that may fire in the current mode, or -1.
    double nextFireDate() const;

private:
    RunLoop() = default;
    struct Entry {
        std::shared_ptr<Timer> timer;
        RunLoopMode mode;
        uint64_t seq;
    };
    bool modeAllows(RunLoopMode timerMode, RunLoopMode current) const;
    bool runOneTask();
    bool fireOneDueTimer(double now);
    void wakeWait(double realSeconds, const std::function<bool()>& ready);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    int sleepers_ = 0;  // threads waiting on cv_
    std::vector<Entry> timers_;
    uint64_t seq_ = 0;
    RunLoopMode mode_ = RunLoopMode::Default;
    bool stop_ = false;
    std::shared_ptr<const ExternalLoop> external_;
    std::function<void(size_t)> afterWork_;
};

// A timer on the main run loop. Repeating timers that fall behind skip the
// missed firings, as the platform's do.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Block = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> create(double interval, bool repeats, Block block);
    // Created and added to the main run loop in the default mode.
    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
    ~Timer();

    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }
    bool isValid() const { return valid_; }
    double fireDate() const { return fireDate_; }
    void setFireDate(double date);
    double tolerance() const { return tolerance_; }
    void setTolerance(double t) { tolerance_ = t < 0 ? 0 : t; }

    // Fires now without changing the schedule; a non-repeating timer is then invalid.
    void fire();
    void invalidate();

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Block block);
    void firedByRunLoop(double now);

    double interval_;
    bool repeats_;
    Block block_;
    double fireDate_ = 0;
    double tolerance_ = 0;
    bool valid_ = true;
};

// GCD-like helpers for the main queue.
struct MainQueue {
    static void async(std::function<void()> task);
    // A delayed call on the main run loop (not paused by tracking mode).
    static std::shared_ptr<Timer> after(double seconds, std::function<void()> task);
};

} // namespace fnd
