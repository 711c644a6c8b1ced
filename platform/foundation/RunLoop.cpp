/*
 * Runs the main loop: a mutex-guarded task queue and timer list that runUntilIdle drains on the
 * driving thread, taking posted tasks first, then due timers, then rounds of an optional external
 * loop. runFor, runUntil and run repeat that drain and sleep between turns, either on the
 * condition variable or in the external loop's wait, for no longer than the time left before the
 * next timer's fire date. The loop holds timers by shared_ptr and calls them without its lock; a
 * Timer keeps its own fire date and validity, and invalidate removes it through removeTimer.
 * MainQueue wraps post and one-shot timers.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/foundation/Clock.h"

namespace fnd {

namespace {
// Caps a single drain, so a task that keeps posting itself cannot keep runUntilIdle from
// returning.
constexpr size_t kMaxCallbacksPerDrain = 10'000'000;
// Lower bound applied by the Timer constructor: an interval of 0 becomes 0.0001, so a repeating
// timer's fire date always moves forward.
constexpr double kMinInterval = 0.0001;
// Rounds of the external loop per drain: its sources may stay ready forever.
constexpr int kMaxExternalRounds = 64;

// Real seconds on the steady clock, used for real-time deadlines whether or not Clock is virtual.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

RunLoop& RunLoop::main() {
    static RunLoop loop;
    return loop;
}

void RunLoop::post(std::function<void()> task) {
    if (!task) return;
    bool wake;
    std::shared_ptr<const ExternalLoop> external;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Decided under the lock: a waiter counts itself in sleepers_ under the same mutex, so it
        // is either counted here or will see the new task before it sleeps.
        wake = sleepers_ > 0;
        external = external_;
    }
    if (wake) cv_.notify_all();
    // The external loop may be asleep in its own wait, which the condition variable cannot reach.
    if (external) external->wake();
}

void RunLoop::setExternalLoop(std::shared_ptr<const ExternalLoop> loop) {
    std::lock_guard lock(mutex_);
    external_ = std::move(loop);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode) {
    // A null or invalidated timer is ignored. Adding the same timer again adds no second entry;
    // seq breaks ties between equal fire dates in order of addition.
    if (!timer || !timer->valid_) return;
    std::shared_ptr<const ExternalLoop> external;
    {
        std::lock_guard lock(mutex_);
        external = external_;
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Entry& e) { return e.timer == timer; });
        if (it != timers_.end()) {
            // Adding to a second mode widens it to both.
            if (it->mode != mode) it->mode = RunLoopMode::Common;
        } else {
            timers_.push_back({timer, mode, ++seq_});
        }
    }
    cv_.notify_all();
    if (external) external->wake();
}

void RunLoop::removeTimer(const Timer* timer) {
    // Declared before the lock guard, so it is destroyed after the lock is released: the timer's
    // destructor, and whatever its block captured, run outside the mutex.
    std::shared_ptr<Timer> keep; // released outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Entry& e) { return e.timer.get() == timer; });
    if (it != timers_.end()) {
        keep = std::move(it->timer);
        timers_.erase(it);
    }
}

RunLoopMode RunLoop::currentMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

void RunLoop::setCurrentMode(RunLoopMode mode) {
    {
        std::lock_guard lock(mutex_);
        // Common is only a timer mode, never a current one; it is stored as Default.
        mode_ = mode == RunLoopMode::Common ? RunLoopMode::Default : mode;
    }
    cv_.notify_all();
}

bool RunLoop::modeAllows(RunLoopMode timerMode, RunLoopMode current) const {
    // A Common timer may fire in every mode; any other fires only in its own mode.
    return timerMode == RunLoopMode::Common || timerMode == current;
}

bool RunLoop::runOneTask() {
    std::function<void()> task;
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return false;
        // The task is taken under the lock and run outside it, so it may post tasks or add timers;
        // tasks run in FIFO order.
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    task();
    return true;
}

bool RunLoop::fireOneDueTimer(double now) {
    std::shared_ptr<Timer> due;
    {
        std::lock_guard lock(mutex_);
        const Entry* best = nullptr;
        for (const auto& e : timers_) {
            // Picks the due timer with the earliest fire date allowed in the current mode; on a
            // tie the one added first wins.
            if (!modeAllows(e.mode, mode_) || e.timer->fireDate_ > now) continue;
            if (!best || e.timer->fireDate_ < best->timer->fireDate_ ||
                (e.timer->fireDate_ == best->timer->fireDate_ && e.seq < best->seq))
                best = &e;
        }
        if (!best) return false;
        due = best->timer;
    }
    // Called without the lock, since the block may add, remove or invalidate timers.
    due->firedByRunLoop(now);
    return true;
}

size_t RunLoop::runUntilIdle() {
    size_t count = 0;
    int externalRounds = 0;
    // Timers due when the turn began: one that falls due during it waits for
    // the next. A repeating timer slower than its interval (a frame drawn on
    // a busy machine) would otherwise be due again each time it ends, and
    // neither the turn nor the wait that called it would ever end.
    const double began = Clock::shared().now();
    while (count < kMaxCallbacksPerDrain) {
        // Only one timer fires per step, so any tasks it posted run before the next timer.
        if (runOneTask() || fireOneDueTimer(began)) {
            ++count;
            continue;
        }
        std::shared_ptr<const ExternalLoop> external;
        {
            std::lock_guard lock(mutex_);
            external = external_;
        }
        // The external loop is only tried once nothing else is ready, and at most
        // kMaxExternalRounds times per drain.
        if (external && externalRounds < kMaxExternalRounds && external->dispatch()) {
            ++externalRounds;
            ++count;
            continue;
        }
        break;
    }
    // The observer is skipped when the drain ran nothing.
    if (count > 0 && afterWork_) afterWork_(count);
    return count;
}

double RunLoop::nextFireDate() const {
    std::lock_guard lock(mutex_);
    double next = -1;
    for (const auto& e : timers_) {
        if (!modeAllows(e.mode, mode_)) continue;
        // Counts timers not yet due as well, so callers can size their sleep from the result.
        if (next < 0 || e.timer->fireDate_ < next) next = e.timer->fireDate_;
    }
    return next;
}

void RunLoop::wakeWait(double realSeconds, const std::function<bool()>& ready) {
    std::unique_lock lock(mutex_);
    // Pending tasks or a stop request mean there is work to do at once, so the wait is skipped.
    if (!tasks_.empty() || stop_) return;
    if (realSeconds <= 0) return;
    if (auto external = external_) {
        // A post() after this check wakes the external wait, which keeps the wake-up.
        lock.unlock();
        external->wait(realSeconds);
        return;
    }
    // While sleepers_ is above zero, post notifies; the predicate also ends the wait on a spurious
    // wake-up.
    ++sleepers_;
    cv_.wait_for(lock, std::chrono::duration<double>(realSeconds), [&] {
        return !tasks_.empty() || stop_ || (ready && ready());
    });
    --sleepers_;
}

void RunLoop::runFor(double seconds) {
    Clock& clock = Clock::shared();
    if (clock.isVirtual()) {
        // Example: at 10 with seconds 1 and a one-shot timer at 10.3, the clock jumps to 10.3, the
        // timer fires, then the clock moves to 11 for a last drain.
        const double end = clock.now() + std::max(0.0, seconds);
        for (;;) {
            runUntilIdle();
            const double next = nextFireDate();
            if (next < 0 || next > end) break;
            clock.advanceTo(next);
        }
        clock.advanceTo(end);
        runUntilIdle();
        return;
    }
    const double endReal = realNow() + std::max(0.0, seconds);
    for (;;) {
        runUntilIdle();
        const double left = endReal - realNow();
        if (left <= 0) break;
        double wait = left;
        const double next = nextFireDate();
        // The sleep is cut short at the next timer's fire date, measured on Clock, so that timer
        // is not run late.
        if (next >= 0) wait = std::min(wait, std::max(0.0, next - clock.now()));
        wakeWait(wait, nullptr);
    }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, double realTimeout) {
    const double endReal = realNow() + realTimeout;
    Clock& clock = Clock::shared();
    for (;;) {
        runUntilIdle();
        if (pred()) return true;
        const double left = endReal - realNow();
        if (left <= 0) return pred();
        // Each sleep lasts at most 0.05 s, so a predicate changed by another thread without a post
        // is still noticed.
        double wait = std::min(left, 0.05);
        // With a virtual clock a timer never becomes due by waiting, so its fire date does not
        // shorten the sleep.
        if (!clock.isVirtual()) {
            const double next = nextFireDate();
            if (next >= 0) wait = std::min(wait, std::max(0.0, next - clock.now()));
        }
        wakeWait(wait, nullptr);
    }
}

void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        // Cleared at entry, so a stop() made before run() does not end this run.
        stop_ = false;
    }
    Clock& clock = Clock::shared();
    for (;;) {
        runUntilIdle();
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
        }
        double wait = 0.5;
        const double next = nextFireDate();
        if (next >= 0) wait = std::min(wait, std::max(0.0, next - clock.now()));
        wakeWait(wait, nullptr);
    }
}

void RunLoop::stop() {
    std::shared_ptr<const ExternalLoop> external;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        external = external_;
    }
    cv_.notify_all();
    // Both kinds of wait are woken; the condition variable's predicate sees stop_ and ends the
    // wait.
    if (external) external->wake();
}

void RunLoop::reset() {
    std::deque<std::function<void()>> tasks;
    std::vector<Entry> timers;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        timers.swap(timers_);
        mode_ = RunLoopMode::Default;
        stop_ = false;
    }
    // Marked invalid so that their later invalidate calls return early; the swapped-out tasks and
    // timers are destroyed when this function returns. The external loop and the afterWork
    // observer are kept.
    for (auto& e : timers) e.timer->valid_ = false;
    // Destroyed here, outside the lock: their destructors may touch the loop.
}

size_t RunLoop::pendingTaskCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

size_t RunLoop::timerCount() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

// ---- Timer

Timer::Timer(double interval, bool repeats, Block block)
    : interval_(std::max(interval, kMinInterval)), repeats_(repeats), block_(std::move(block)) {
    // Measured from creation: with an interval of 2 created at 100, the first fire date is 102.
    fireDate_ = Clock::shared().now() + interval_;
}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::create(double interval, bool repeats, Block block) {
    // Built with new because the constructor is private, which make_shared cannot reach.
    return std::shared_ptr<Timer>(new Timer(interval, repeats, std::move(block)));
}

std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block) {
    auto t = create(interval, repeats, std::move(block));
    RunLoop::main().addTimer(t, RunLoopMode::Default);
    return t;
}

void Timer::setFireDate(double date) {
    fireDate_ = date;
}

void Timer::fire() {
    if (!valid_) return;
    // self keeps the timer alive if its block drops the last other owner; the block runs as a
    // copy, and the fire date is left unchanged.
    auto self = shared_from_this();
    if (Block b = block_) b(*this);
    if (!repeats_) invalidate();
}

void Timer::invalidate() {
    // Returns early the second time, so removeTimer runs once at most.
    if (!valid_) return;
    valid_ = false;
    RunLoop::main().removeTimer(this);
    block_ = nullptr; // callers run a copy, so this never destroys a running block
}

void Timer::firedByRunLoop(double now) {
    auto self = shared_from_this();
    if (repeats_) {
        // The next fire date is set before the block runs, so a setFireDate from inside the block
        // is kept. Example: fire date 10, interval 1, now 13.4: next is 11, which is not after
        // 13.4, so missed is 3 and next becomes 14, with one call of the block.
        double next = fireDate_ + interval_;
        if (next <= now) {
            const double missed = std::floor((now - fireDate_) / interval_);
            next = fireDate_ + (missed + 1) * interval_;
        }
        fireDate_ = next;
        if (Block b = block_) b(*this);
    } else {
        if (Block b = block_) b(*this);
        // A one-shot timer is removed from the loop after its single call.
        invalidate();
    }
}

// ---- MainQueue

void MainQueue::async(std::function<void()> task) {
    RunLoop::main().post(std::move(task));
}

std::shared_ptr<Timer> MainQueue::after(double seconds, std::function<void()> task) {
    auto t = Timer::create(seconds, false, [task = std::move(task)](Timer&) { task(); });
    // A delay of zero or less is due on the next turn, like an async call,
    // not after the timers' minimum interval.
    if (seconds <= 0) t->setFireDate(Clock::shared().now());
    // Common mode, so the call also runs while the loop is in Tracking.
    RunLoop::main().addTimer(t, RunLoopMode::Common);
    return t;
}

} // namespace fnd
