/*
 * Resolves the sandbox home path under a mutex. The first home() call with nothing set picks
 * XDG_DATA_HOME, then HOME, then a tmp folder, and caches the result. A setHome call replaces
 * whatever is cached.
 */
#include "platform/foundation/Sandbox.h"

#include <cstdlib>
#include <mutex>

namespace fnd {

namespace {
std::mutex gMutex;
std::string gHome;
} // namespace

std::string Sandbox::home() {
    std::lock_guard lock(gMutex);
    if (gHome.empty()) {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* user = std::getenv("HOME");
        gHome = data && *data ? std::string(data) + "/harvest"
                : user && *user ? std::string(user) + "/.local/share/harvest"
                                : std::string("/tmp/harvest");
    }
    return gHome;
}

void Sandbox::setHome(const std::string& path) {
    std::lock_guard lock(gMutex);
    gHome = path;
}

} // namespace fnd
