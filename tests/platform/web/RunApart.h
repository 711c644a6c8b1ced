#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace harness {

// This test program again, running only `test` in a process of its own (for
// what a process can do only once, or what happens as it ends): its
// environment without the variables named in `drop` (prefixes; this run's
// sharding always goes) and with `add`. Gives its exit status (-1: it did
// not exit by itself) and what it wrote on stderr. `heard`, when given, gets
// what it wrote so far each time it writes, and ends it (killed) by
// returning true: a sanitized program takes long to exit.
inline std::pair<int, std::string> runApart(const std::string& test, const std::vector<std::string>& drop,
                                            const std::vector<std::string>& add,
                                            const std::function<bool(const std::string&)>& heard = {}) {
    // Made before the fork: the child only swaps its descriptors and starts.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = entry.rfind("GTEST_", 0) == 0;
        for (const auto& prefix : drop) dropped = dropped || entry.rfind(prefix, 0) == 0;
        if (!dropped) env.push_back(entry);
    }
    env.insert(env.end(), add.begin(), add.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + test;
    std::string color = "--gtest_color=no";
    std::string name = "harvest_tests";
    char* argv[] = {name.data(), filter.data(), color.data(), nullptr};
    int out[2];
    if (pipe(out) != 0) return {-1, "no pipe"};
    const int null = open("/dev/null", O_WRONLY);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDERR_FILENO);
        dup2(null, STDOUT_FILENO);
        execve("/proc/self/exe", argv, envp.data());
        _exit(127);
    }
    close(out[1]);
    close(null);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        err.append(buffer, static_cast<size_t>(n));
        if (heard && heard(err)) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

} // namespace harness
