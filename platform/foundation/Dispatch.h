#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {

// Worker threads started as work comes, up to `maxThreads`: a task finds an
// idle worker or one just made; one queued behind a running task gets a new
// thread when that task starts. A process that never needs more than one
// worker at a time never starts a second.
class WorkerPool {
public:
    explicit WorkerPool(size_t maxThreads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Throws, taking the task back, when it would need a thread and none can be
    // made. A task queued behind a worker just made, whose next thread cannot
    // then be made, waits for a running task to end (as at the maximum): a task
    // must never wait on one queued behind it in the same pool.
    void async(std::function<void()> task);
    // Waits until every queued task has run.
    void drain();
    // No task queued or running now (never waits).
    bool idle() const;
    // Runs what is queued, then joins the workers; the next async starts fresh ones.
    // Once the process is ending (fnd::processEnding) it waits for the work
    // alone and leaves the idle workers to the process's end: an idle worker
    // holds nothing to write, and waking each to exit costs its stack's
    // release and a TLB flush over every core.
    void shutdown();
    size_t threadCount() const;

private:
    struct State;
    std::shared_ptr<State> state_;  // shared with the workers, which may outlive the pool at exit
};

// A concurrent worker pool, like the platform's global queue.
class GlobalQueue {
public:
    static void async(std::function<void()> task);
    // Waits until every queued task has run (tests and shutdown).
    static void drain();
    static bool idle();
    // Joins the workers (once the process is ending: waits for their work and
    // leaves them, as WorkerPool::shutdown); the next async starts fresh ones.
    static void shutdown();
    static size_t threadCount();
};

// enter/leave counting; notify blocks run on the main queue once the count is zero.
class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    static std::shared_ptr<DispatchGroup> create();
    void enter();
    void leave();
    void notify(std::function<void()> block);
    // Blocks the calling thread; true when the group emptied in time.
    bool wait(double realTimeout);
    int count() const;

private:
    DispatchGroup() = default;
    void flushIfEmpty(std::unique_lock<std::mutex>& lock);
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    int count_ = 0;
    std::vector<std::function<void()>> notify_;
};

} // namespace fnd
