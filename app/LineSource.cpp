#include "app/LineSource.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

namespace app {

// Between the watcher thread and the loop.
struct LineSource::Watch {
    std::mutex mutex;
    std::condition_variable cv;
    LineSource* source = nullptr;  // null once stopped
    bool handed = false;  // the loop is asked to read and has not yet
    int wake[2] = {-1, -1};  // written to stop the watcher's wait

    ~Watch() {
        for (int fd : wake)
            if (fd >= 0) close(fd);
    }
    // On the watcher thread: each time the descriptor has input (or its
    // end), the loop reads it; the next look waits until it has.
    static void run(const std::shared_ptr<Watch>& w, int fd) {
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {w->wake[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            std::unique_lock lock(w->mutex);
            if (!w->source || p[1].revents) return;
            w->handed = true;
            fnd::RunLoop::main().post([w] {
                LineSource* source = nullptr;
                {
                    std::lock_guard inner(w->mutex);
                    source = w->source;
                }
                if (source) source->poll();
                else w->release();
            });
            w->cv.wait(lock, [&] { return !w->handed || !w->source; });
        }
    }
    void release() {
        std::lock_guard lock(mutex);
        handed = false;
        cv.notify_all();
    }
};

LineSource::LineSource(int fd, std::function<void(const std::string&)> onLine, std::function<void()> onEnd)
    : fd_(fd), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {}

LineSource::~LineSource() { stop(); }

void LineSource::start(double interval) {
    stop();
    stopped_ = false;
    if (!fnd::Clock::shared().isVirtual()) {
        auto w = std::make_shared<Watch>();
        if (pipe2(w->wake, O_CLOEXEC) == 0) {
            w->source = this;
            watch_ = w;
            watcher_ = std::thread([w, fd = fd_] { Watch::run(w, fd); });
            return;
        }
    }
    timer_ = fnd::Timer::create(interval, true, [this](fnd::Timer&) { poll(); });
    // Common: the terminal is heard in every mode of the loop.
    fnd::RunLoop::main().addTimer(timer_, fnd::RunLoopMode::Common);
}

void LineSource::stop() {
    stopped_ = true;
    if (timer_) timer_->invalidate();
    timer_.reset();
    if (auto w = std::exchange(watch_, nullptr)) {
        {
            std::lock_guard lock(w->mutex);
            w->source = nullptr;
            w->cv.notify_all();
        }
        const char stop = 0;
        if (write(w->wake[1], &stop, 1) < 0) {
            // The pipe is ours and empty: the watcher wakes either way.
        }
        if (watcher_.joinable()) watcher_.join();
    }
}

void LineSource::read() {
    // At the end the watcher would find the descriptor readable for good: it
    // is left waiting until stop(), so nothing posts a read turn after turn.
    if (watch_ && !ended_) watch_->release();
}

void LineSource::poll() {
    // A command run by the handler may turn the loop, and this timer with it:
    // what came meanwhile is read once the line is handled.
    if (delivering_) {
        again_ = watch_ != nullptr;
        return;
    }
    if (stopped_) return read();
    char chunk[4096];
    while (!ended_) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) break;
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            ended_ = true;
            break;
        }
        buffer_.append(chunk, static_cast<size_t>(n));
    }
    read();
    deliver();
}

void LineSource::deliver() {
    delivering_ = true;
    for (;;) {
        if (stopped_) break;
        const auto end = buffer_.find('\n');
        std::string line;
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
        } else if (ended_ && !buffer_.empty()) {
            line.swap(buffer_);
        } else {
            break;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (onLine_) onLine_(line);
    }
    delivering_ = false;
    if (std::exchange(again_, false) && !stopped_) return poll();
    if (ended_ && !stopped_ && buffer_.empty()) {
        stop();
        if (onEnd_) onEnd_();
    }
}

} // namespace app
