#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace web {

// The engine's processes of this program (its page processes and the
// network one), written down in the sandbox, so that a later start can end
// those a run that was killed left behind: a stopped one would stay for
// good. Main thread only.
class PageProcessRecord {
public:
    // Writes down the engine's processes that are children of this one now,
    // when they differ from what was written last.
    static void update();
    // Ends what an earlier run of this sandbox wrote down and left, each only
    // while it is still that process (the same program, started at the same
    // moment), and forgets the record. Nothing while that run is still alive.
    static void endLeftBehind();

    static std::string path();

    struct Process {
        pid_t pid = 0;
        unsigned long long started = 0;  // clock ticks after boot, as /proc tells it
        std::string program;             // what /proc/PID/exe points to
        bool operator==(const Process&) const = default;
    };
    // The process as /proc tells it now; pid 0 once it is gone (or ended,
    // not yet reaped).
    static Process describe(pid_t pid);
    // The engine's processes that are children of this one, alive.
    static std::vector<Process> engineChildren();
};

} // namespace web
