/*
 * Launches Xvfb as a child process and reads back the display number it picks. start() forks and
 * wires a pipe's write end to descriptor 3 for -displayfd. It then reads the other end until a
 * newline arrives or a 10-second deadline passes. stop() sends SIGTERM and reaps the child. pid_
 * doubles as the running flag, and name_ is set only after a full line arrives.
 */
#include "platform/web/VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

extern char** environ;

namespace web {

namespace {
constexpr int kStartTimeoutMs = 10'000;
}

bool VirtualDisplay::start() {
    if (running()) return true;
    int fds[2];
    // O_CLOEXEC keeps both ends out of the exec'd server, except the copy dup2 places on
    // descriptor 3, which does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    // Xvfb picks a free display number and writes it to -displayfd once it
    // accepts connections.
    const std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
    // Taken before fork so the child can detect a parent that died before PR_SET_PDEATHSIG took
    // effect, since getppid then differs.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        dup2(fds[1], 3);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // A new session keeps signals sent to the parent's process group or terminal from reaching
        // the server.
        setsid();
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                              "-nolisten", "unix", "-listen", "unix", "-noreset", nullptr};
        execvp("Xvfb", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[1]);
    pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
    for (;;) {
        // The remaining wait is recomputed on each pass, so EINTR retries and partial reads never
        // run past the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fds[0], POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    // nl > 0 rejects an empty line. For example, "7\n" gives the name ":7".
    if (auto nl = number.find('\n'); nl != std::string::npos && nl > 0) {
        name_ = ":" + number.substr(0, nl);
        return true;
    }
    error_ = "Xvfb did not start (is the xvfb package installed?)";
    // Reaps the child, which may still be running after a timeout, and resets pid_.
    stop();
    return false;
}

void VirtualDisplay::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    // Retries only on EINTR and blocks until the server has exited.
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    name_.clear();
}

} // namespace web
