#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/CheckedBuild.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {

WorkerPool::WorkerPool(size_t maxThreads) : max_(std::max<size_t>(1, maxThreads)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::async(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    // A worker that is free, or made and not yet at work, takes it; tasks
    // queued behind it get threads as that worker takes its own (see work()).
    if (waiting_ == 0) {
        try {
            startWorker();
        } catch (...) {
            tasks_.pop_back();  // no thread to be had: the task goes back to its caller, not run later
            throw;
        }
    }
    cv_.notify_one();
}

void WorkerPool::startWorker() {
    if (workers_.size() >= max_) return;
    workers_.emplace_back([this] { work(); });
    ++waiting_;  // counted from the start, so a burst of tasks waits for it rather than making more
}

void WorkerPool::drain() {
    std::unique_lock lock(mutex_);
    idleCv_.wait(lock, [&] { return tasks_.empty() && busy_ == 0; });
}

bool WorkerPool::idle() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty() && busy_ == 0;
}

void WorkerPool::shutdown() {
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

size_t WorkerPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Counted as waiting from the moment it was made or its last task was
        // done, so a task posted right after a drain finds it instead of
        // starting a thread.
        cv_.wait(lock, [&] { return stop_ || !tasks_.empty(); });
        --waiting_;
        if (tasks_.empty()) return;  // stopping with nothing left
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++busy_;
        // Work still queued and nobody free to take it: this task may run
        // long (or wait on one behind it), so the next gets a thread now.
        // Short tasks posted together mostly run on the threads already there.
        if (!tasks_.empty() && waiting_ == 0 && !stop_) {
            try {
                startWorker();
            } catch (...) {  // no thread now: the queue waits for this one
            }
        }
        lock.unlock();
        task();
        task = nullptr;  // what it holds goes before the worker counts as idle
        lock.lock();
        --busy_;
        ++waiting_;
        if (tasks_.empty() && busy_ == 0) idleCv_.notify_all();
    }
}

namespace {

WorkerPool& globalPool() {
    static auto* pool = new WorkerPool(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    // At exit what is queued or running is done first. The workers, idle
    // then, end with the process: waking each to exit would cost a stack
    // unmapped and every core's TLB flushed, a thread at a time.
    static const struct AtExit {
        ~AtExit() {
            if constexpr (kCheckedBuild) delete pool;
            else pool->drain();
        }
    } atExit;
    return *pool;
}

} // namespace

void GlobalQueue::async(std::function<void()> task) {
    if (task) globalPool().async(std::move(task));
}

void GlobalQueue::drain() { globalPool().drain(); }

bool GlobalQueue::idle() { return globalPool().idle(); }

void GlobalQueue::shutdown() { globalPool().shutdown(); }

size_t GlobalQueue::threadCount() { return globalPool().threadCount(); }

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
