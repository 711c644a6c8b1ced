#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace fnd {
class Timer;
}

namespace app {

// Lines from a file descriptor (the terminal), read from the main run loop
// without ever blocking it, so timers, animations and replies go on while
// nobody types. On the real clock a watcher thread wakes the loop when
// input is there (an idle terminal costs the loop no turn); on the virtual
// clock a timer polls the descriptor. Each complete line goes
// to the handler; at the end of the input an unfinished last line goes too,
// then the end handler runs once. While the handler runs (a command may run
// the loop itself), no further line is handed on.
class LineSource {
public:
    static constexpr double kPollInterval = 0.05;

    LineSource(int fd, std::function<void(const std::string&)> onLine, std::function<void()> onEnd);
    ~LineSource();
    LineSource(const LineSource&) = delete;
    LineSource& operator=(const LineSource&) = delete;

    // Reads on the main run loop until stop(): when input comes (the real
    // clock) or every `interval` seconds (the virtual clock).
    void start(double interval = kPollInterval);
    // No more lines are handed on (also from inside the handler).
    void stop();
    // Reads what is there now and hands on the lines it completes.
    void poll();
    bool ended() const { return ended_; }

private:
    void deliver();
    // The watcher may look for input again: what it saw has been read.
    void read();

    struct Watch;

    int fd_;
    std::function<void(const std::string&)> onLine_;
    std::function<void()> onEnd_;
    std::shared_ptr<fnd::Timer> timer_;
    std::string buffer_;
    bool ended_ = false;
    bool stopped_ = false;
    bool delivering_ = false;
    bool again_ = false;  // input came while a line was being handled
    std::shared_ptr<Watch> watch_;
    std::thread watcher_;
};

} // namespace app
