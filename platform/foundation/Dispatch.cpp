#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace fnd {

namespace {

class Pool {
public:
    static Pool& shared() {
        static Pool pool;
        return pool;
    }
    ~Pool() { shutdown(); }

    void async(std::function<void()> task) {
        std::lock_guard lock(mutex_);
        if (workers_.empty()) start();
        tasks_.push_back(std::move(task));
        cv_.notify_one();
    }

    void drain() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
    }

    void shutdown() {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            workers.swap(workers_);
        }
        cv_.notify_all();
        for (auto& t : workers) t.join();
        std::lock_guard lock(mutex_);
        stop_ = false;
    }

private:
    void start() {
        const unsigned n = std::max(2u, std::min(8u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
    }

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
                if (tasks_.empty()) return; // stopping with nothing left
                task = std::move(tasks_.front());
                tasks_.pop_front();
                ++busy_;
            }
            task();
            {
                std::lock_guard lock(mutex_);
                --busy_;
                if (tasks_.empty() && busy_ == 0) idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> workers_;
    int busy_ = 0;
    bool stop_ = false;
};

} // namespace

void GlobalQueue::async(std::function<void()> task) {
    if (task) Pool::shared().async(std::move(task));
}

void GlobalQueue::drain() { Pool::shared().drain(); }

void GlobalQueue::shutdown() { Pool::shared().shutdown(); }

std::shared_ptr<DispatchGroup> DispatchGroup::create() {
    return std::shared_ptr<DispatchGroup>(new DispatchGroup());
}

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::unique_lock lock(mutex_);
    if (count_ > 0) --count_; // an unbalanced leave is ignored rather than crashing
    flushIfEmpty(lock);
}

void DispatchGroup::notify(std::function<void()> block) {
    if (!block) return;
    std::unique_lock lock(mutex_);
    notify_.push_back(std::move(block));
    flushIfEmpty(lock);
}

void DispatchGroup::flushIfEmpty(std::unique_lock<std::mutex>& lock) {
    if (count_ != 0) return;
    cv_.notify_all();
    auto blocks = std::move(notify_);
    notify_.clear();
    lock.unlock();
    auto self = shared_from_this();
    for (auto& b : blocks) MainQueue::async([self, b] { b(); });
}

bool DispatchGroup::wait(double realTimeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(realTimeout), [&] { return count_ == 0; });
}

int DispatchGroup::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace fnd
