#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <poll.h>
#include <unistd.h>

#include "platform/web/PageProcessRecord.h"


namespace harness {

// The engine's page processes that are children of this process (a stopped
// one included, a dead one not): what a test checks the client left.
inline std::set<pid_t> pageProcesses() {
    std::set<pid_t> out;
    for (const auto& p : web::PageProcessRecord::engineChildren())
        if (p.program.ends_with("/WebKitWebProcess")) out.insert(p.pid);
    return out;
}

// Tells when a process has ended, whoever's child it is: a pidfd, taken
// while it lives (its number may serve another once it is gone).
class ProcessWatch {
public:
    explicit ProcessWatch(pid_t pid) : fd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}
    ~ProcessWatch() {
        if (fd_ >= 0) close(fd_);
    }
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    // Waits for the end up to `seconds` of real time (none: only looks); a
    // process already gone when watched counts as gone.
    bool gone(double seconds = 0) const {
        if (fd_ < 0) return true;
        // A signal that cuts the wait short does not end it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (r >= 0 || errno != EINTR) return r == 1;
        }
    }

    // Signals it, unless it is gone (whoever has its number since).
    bool signal(int sig) const { return fd_ >= 0 && syscall(SYS_pidfd_send_signal, fd_, sig, nullptr, 0) == 0; }

private:
    int fd_;
};

// A page process the test stops; killed when the test is done with it, should
// the client have left it.
class StoppedProcess : public ProcessWatch {
public:
    explicit StoppedProcess(pid_t pid) : ProcessWatch(pid) { stopped_ = signal(SIGSTOP); }
    ~StoppedProcess() { signal(SIGKILL); }
    bool stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};

} // namespace harness
