#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace app {

// SIGTERM, SIGINT and SIGHUP end the program the way "quit" does (the app's
// way out runs, its page processes end): the handler only writes the signal
// to a pipe, a thread of its own hands it to the main run loop, where the
// Handler in scope acts on it. A second signal of the same kind takes its
// default action: a program that no longer turns its loop still ends. One
// ignored when the program starts stays ignored.
class ExitSignals {
public:
    ExitSignals();
    // The signals take their default actions again.
    ~ExitSignals();
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    // The first signal taken, or 0.
    static int received();
    // The exit status of a program a signal ended (128 + the signal), else `status`.
    static int exitStatus(int status);

    // What a signal does on the main run loop while this lives (the
    // innermost one); one taken before it came is acted on at once, in a
    // later turn. Main thread only.
    class Handler {
    public:
        explicit Handler(std::function<void()> action);
        ~Handler();
        Handler(const Handler&) = delete;
        Handler& operator=(const Handler&) = delete;

    private:
        friend class ExitSignals;
        std::function<void()> action_;
        Handler* outer_;
    };

private:
    static void act();

    int read_ = -1;
    std::thread reader_;
    std::vector<int> taken_;
};

} // namespace app
