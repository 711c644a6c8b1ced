#include "platform/foundation/Dispatch.h"

#include <algorithm>
#include <chrono>

#include "platform/foundation/ProcessEnd.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {

struct WorkerPool::State : std::enable_shared_from_this<State> {
    explicit State(size_t max) : max(max) {}

    // Under mutex; throws when no thread can be made.
    void startWorker() {
        if (workers.size() >= max) return;
        workers.emplace_back([self = shared_from_this()] { self->work(); });
        ++waiting;  // counted from the start, so a burst of tasks waits for it rather than making more
    }

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            // Counted as waiting from the moment it was made or its last task
            // was done, so a task posted right after a drain finds it instead
            // of starting a thread.
            cv.wait(lock, [&] { return stop || !tasks.empty(); });
            --waiting;
            if (tasks.empty()) return;  // stopping with nothing left
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            ++busy;
            // Work still queued and nobody free to take it: this task may run
            // long (or wait on one behind it), so the next gets a thread now.
            // Short tasks posted together mostly run on the threads already there.
            if (!tasks.empty() && waiting == 0 && !stop) {
                try {
                    startWorker();
                } catch (...) {  // no thread now: the queue waits for this one
                }
            }
            lock.unlock();
            task();
            task = nullptr;  // what it holds goes before the worker counts as idle
            lock.lock();
            --busy;
            ++waiting;
            if (tasks.empty() && busy == 0) idleCv.notify_all();
        }
    }

    const size_t max;
    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idleCv;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> workers;
    size_t waiting = 0;  // workers made or done with their task, not yet taking another
    int busy = 0;
    bool stop = false;
};

WorkerPool::WorkerPool(size_t maxThreads) : state_(std::make_shared<State>(std::max<size_t>(1, maxThreads))) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::async(std::function<void()> task) {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    s.tasks.push_back(std::move(task));
    // A worker that is free, or made and not yet at work, takes it; tasks
    // queued behind it get threads as that worker takes its own (see work()).
    if (s.waiting == 0) {
        try {
            s.startWorker();
        } catch (...) {
            s.tasks.pop_back();  // no thread to be had: the task goes back to its caller, not run later
            throw;
        }
    }
    s.cv.notify_one();
}

void WorkerPool::drain() {
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.idleCv.wait(lock, [&] { return s.tasks.empty() && s.busy == 0; });
}

bool WorkerPool::idle() const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    return s.tasks.empty() && s.busy == 0;
}

void WorkerPool::shutdown() {
    State& s = *state_;
    if (processEnding()) {
        drain();
        std::lock_guard lock(s.mutex);
        // Idle now, waiting on the state they share: the process's end ends them.
        for (auto& t : s.workers) t.detach();
        s.workers.clear();
        return;
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(s.mutex);
        s.stop = true;
        workers.swap(s.workers);
    }
    s.cv.notify_all();
    for (auto& t : workers) t.join();
    std::lock_guard lock(s.mutex);
    s.stop = false;
}

size_t WorkerPool::threadCount() const {
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    return s.workers.size();
}

namespace {

WorkerPool& globalPool() {
    static WorkerPool pool(std::max(2u, std::min(8u, std::thread::hardware_concurrency())));
    return pool;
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
