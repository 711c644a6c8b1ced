#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {

// A concurrent worker pool, like the platform's global queue.
class GlobalQueue {
public:
    static void async(std::function<void()> task);
    // Waits until every queued task has run (tests and shutdown).
    static void drain();
    // Joins the workers; the next async starts fresh ones.
    static void shutdown();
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
