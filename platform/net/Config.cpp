#include "platform/net/Config.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace net {

namespace {
std::mutex gMutex;
Config gConfig;
std::string gCAText;
uint64_t gGeneration = 0;
} // namespace

Config Config::current() {
    std::lock_guard lock(gMutex);
    return gConfig;
}

void Config::set(const Config& config) {
    std::string ca = config.trustedCAPEM;
    if (ca.empty() && !config.trustedCAPath.empty()) {
        std::ifstream in(config.trustedCAPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ca = text.str();
    }
    std::lock_guard lock(gMutex);
    gConfig = config;
    if (gConfig.defaultTimeout <= 0) gConfig.defaultTimeout = 20.0;
    gCAText = std::move(ca);
    ++gGeneration;
}

uint64_t Config::generation() {
    std::lock_guard lock(gMutex);
    return gGeneration;
}

std::string Config::trustedCA() {
    std::lock_guard lock(gMutex);
    return gCAText;
}

} // namespace net
