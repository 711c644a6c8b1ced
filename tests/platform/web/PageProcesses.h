#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace harness {

// The engine's page processes that are children of this process (a stopped
// one included, a dead one not).
inline std::set<pid_t> pageProcesses() {
    std::set<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.find("(WebKitWebProces") == std::string::npos) continue;
        const auto close = line.rfind(')');
        char state = 0;
        long ppid = 0;
        if (sscanf(line.c_str() + close + 2, "%c %ld", &state, &ppid) == 2 && ppid == getpid() && state != 'Z')
            out.insert(static_cast<pid_t>(std::stol(entry.path().filename().string())));
    }
    return out;
}

} // namespace harness
