/*
 * Turns SIGTERM, SIGINT and SIGHUP into work on the main run loop: the signal handler only writes
 * the signal number as one byte to a pipe, a reader thread keeps the first one and posts act(),
 * and act() runs the innermost Handler's action. Handlers nest through outer_, so they must end in
 * the reverse order of their making.
 */
#include "app/ExitSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/RunLoop.h"

namespace app {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::atomic<int> signalPipe{-1};
std::atomic<int> firstSignal{0};
ExitSignals::Handler* innermost = nullptr;

void signalled(int sig) {
    // write() may change errno, and the interrupted code must find it as it left it.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (const int fd = signalPipe.load(); fd >= 0) (void)!write(fd, &byte, 1);
    errno = saved;
}

} // namespace

ExitSignals::ExitSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    read_ = fds[0];
    signalPipe = fds[1];
    reader_ = std::thread([fd = read_] {
        unsigned char sig = 0;
        for (;;) {
            const ssize_t n = read(fd, &sig, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            int none = 0;
            // Only the first signal is kept, because the exchange succeeds only while the value is
            // still 0; later signals still post act().
            firstSignal.compare_exchange_strong(none, sig);
            fnd::RunLoop::main().post([] { act(); });
        }
    });
    struct sigaction action = {};
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    // Once each: the next one of a kind ends the program outright.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int sig : kEndingSignals) {
        struct sigaction before = {};
        sigaction(sig, &action, &before);
        // One ignored from the start stays so (nohup, a shell's background job).
        if (before.sa_handler == SIG_IGN) sigaction(sig, &before, nullptr);
        else taken_.push_back(sig);
    }
}

ExitSignals::~ExitSignals() {
    for (int sig : taken_) signal(sig, SIG_DFL);
    if (read_ < 0) return;
    // Closing the write end makes the reader's read() return 0, so its thread returns and join()
    // can finish; the stored -1 keeps the handler from writing to the closed descriptor.
    close(signalPipe.exchange(-1));
    reader_.join();
    close(read_);
}

int ExitSignals::received() { return firstSignal.load(); }

// For example, SIGINT (2) gives 130.
int ExitSignals::exitStatus(int status) { return received() ? 128 + received() : status; }

void ExitSignals::act() {
    if (innermost && innermost->action_) innermost->action_();
}

ExitSignals::Handler::Handler(std::function<void()> action) : action_(std::move(action)), outer_(innermost) {
    innermost = this;
    if (received()) fnd::RunLoop::main().post([] { act(); });
}

ExitSignals::Handler::~Handler() { innermost = outer_; }

} // namespace app
