/*
 * Keeps a file in the sandbox home listing this run and the engine's helper processes among its
 * children. Each entry is a pid, a start time and an executable path. endLeftBehind reads the file
 * back and kills the helpers of a run that is no longer alive. describe builds those identities
 * from /proc, and engineChildren picks the children whose name starts with "WebKit". update
 * rewrites the file only when that set changes. A process counts as the recorded one only when all
 * three values still match, so a reused pid is not killed.
 */
#include "platform/web/PageProcessRecord.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <dirent.h>
#include <unistd.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"

namespace web {

std::string PageProcessRecord::path() { return fnd::FileManager::join(fnd::Sandbox::home(), "page-processes"); }

// Returns `p` without its pid set when the process is gone, a zombie, or its executable path is
// unreadable or possibly truncated.
PageProcessRecord::Process PageProcessRecord::describe(pid_t pid) {
    Process p;
    const std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream stat(dir + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return p;
    // "pid (name) state ppid ... starttime(22nd) ...": the name may hold anything.
    const auto close = line.rfind(')');
    if (close == std::string::npos) return p;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // The text after the last ')' starts at field 3, the state. Field 22 is the start time in
    // clock ticks since boot.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 3 && field == "Z") return p;  // ended, not yet reaped
        else if (i == 22) p.started = std::strtoull(field.c_str(), nullptr, 10);
    char exe[4096];
    const ssize_t n = readlink((dir + "/exe").c_str(), exe, sizeof exe);
    // A result filling the whole buffer may be truncated. readlink writes no terminating NUL,
    // hence the explicit length.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof exe) || p.started == 0) return p;
    p.program.assign(exe, static_cast<size_t>(n));
    p.pid = pid;
    return p;
}

namespace {

// This process's children as each of its threads lists them (the kernel's
// own list: no walk over every process of the machine); nullopt when the
// kernel keeps no such list.
std::optional<std::vector<pid_t>> childrenOfThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return std::nullopt;
    std::vector<pid_t> out;
    bool listed = false;
    while (const dirent* entry = readdir(tasks)) {
        // Skips "." and ".." by taking only names that start with a digit from 1 to 9.
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
        std::ifstream list(std::string("/proc/self/task/") + entry->d_name + "/children");
        if (!list) continue;
        listed = true;
        for (pid_t pid = 0; list >> pid;) out.push_back(pid);
    }
    closedir(tasks);
    if (!listed) return std::nullopt;
    return out;
}

// Every process of the machine whose parent is this one.
std::vector<pid_t> childrenByWalk() {
    std::vector<pid_t> out;
    const std::string self = std::to_string(getpid());
    DIR* proc = opendir("/proc");
    if (!proc) return out;
    while (const dirent* entry = readdir(proc)) {
        const char* name = entry->d_name;
        if (name[0] < '1' || name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(line.substr(close + 1));
        std::string state, ppid;
        // Compares the parent pid as text, the second field after ')'.
        if (fields >> state >> ppid && ppid == self) out.push_back(static_cast<pid_t>(std::atoi(name)));
    }
    closedir(proc);
    return out;
}

} // namespace

std::vector<PageProcessRecord::Process> PageProcessRecord::engineChildren() {
    const auto listed = childrenOfThreads();
    // An empty list from the kernel is used as it is; only a missing list costs the walk.
    std::vector<pid_t> children = listed ? *listed : childrenByWalk();
    // Sorting makes the comparison with `written` in update independent of listing order.
    std::sort(children.begin(), children.end());
    std::vector<Process> out;
    for (const pid_t pid : children) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The engine's helpers: WebKitWebProcess, WebKitNetworkProcess.
        const auto open = line.find('(');
        // Compares the process name inside the parentheses.
        if (open == std::string::npos || line.compare(open + 1, 6, "WebKit") != 0) continue;
        if (Process p = describe(pid); p.pid) out.push_back(p);
    }
    return out;
}

void PageProcessRecord::update() {
    // Holds the last set that was written. A failed write leaves it unchanged, so the next call
    // tries again. With no helpers on the first call, both sets are empty and no file is written.
    static std::vector<Process> written;
    auto children = engineChildren();
    if (children == written) return;
    auto line = [](const Process& p) {
        return std::to_string(p.pid) + " " + std::to_string(p.started) + " " + p.program + "\n";
    };
    // This run first, then its engine's processes.
    std::string text = line(describe(getpid()));
    for (const Process& p : children) text += line(p);
    // Written with mode 0600, so only this user can read the list.
    if (fnd::FileManager::writeFile(path(), text, 0600, false)) written = std::move(children);
}

void PageProcessRecord::endLeftBehind() {
    const auto text = fnd::FileManager::readFile(path());
    if (!text) return;
    std::istringstream lines(*text);
    std::vector<Process> recorded;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Process p;
        // Lines without a positive pid and a start time are skipped. The program takes the rest of
        // the line, so a path with spaces survives.
        if (!(fields >> p.pid >> p.started) || p.pid <= 0) continue;
        std::getline(fields >> std::ws, p.program);
        recorded.push_back(p);
    }
    // The first line is the run that wrote it: still alive, its processes are its own.
    if (recorded.empty() || describe(recorded.front().pid) == recorded.front()) return;
    for (size_t i = 1; i < recorded.size(); ++i) {
        const Process& p = recorded[i];
        // Only a process whose pid, start time and program all still match is killed.
        if (describe(p.pid) != p) continue;
        // Whatever its state: a stopped process takes nothing else.
        if (kill(p.pid, SIGKILL) == 0)
            fnd::Log::write("[web] ended " + p.program + " (" + std::to_string(p.pid) + "), left by an earlier run");
    }
    // The record is removed after one pass; a kill that failed is not retried.
    fnd::FileManager::removeItem(path());
}

} // namespace web
