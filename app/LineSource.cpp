#include "app/LineSource.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/foundation/RunLoop.h"

namespace app {

LineSource::LineSource(int fd, std::function<void(const std::string&)> onLine, std::function<void()> onEnd)
    : fd_(fd), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {}

LineSource::~LineSource() {
    if (timer_) timer_->invalidate();
}

void LineSource::start(double interval) {
    if (timer_) timer_->invalidate();
    stopped_ = false;
    timer_ = fnd::Timer::create(interval, true, [this](fnd::Timer&) { poll(); });
    // Common: the terminal is heard in every mode of the loop.
    fnd::RunLoop::main().addTimer(timer_, fnd::RunLoopMode::Common);
}

void LineSource::stop() {
    stopped_ = true;
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void LineSource::poll() {
    // A command run by the handler may turn the loop, and this timer with it.
    if (delivering_ || stopped_ || ended_) return;
    char chunk[4096];
    for (;;) {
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
    if (ended_ && !stopped_ && buffer_.empty()) {
        stop();
        if (onEnd_) onEnd_();
    }
}

} // namespace app
