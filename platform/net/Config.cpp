/*
 * Keeps a single process-wide net configuration behind one mutex. set() reads any CA file before
 * taking the lock, stores the settings, and bumps a generation counter. trustedCA() calls a
 * deferred CA source with the lock released, and caches what it returns only if no set() happened
 * meanwhile.
 */
#include "platform/net/Config.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace net {

namespace {
std::mutex gMutex;
Config gConfig;
std::string gCAText;
std::function<std::string()> gCASource;  // until it has given the text
uint64_t gGeneration = 0;
} // namespace

Config Config::current() {
    std::lock_guard lock(gMutex);
    return gConfig;
}

void Config::set(const Config& config) {
    std::string ca = config.trustedCAPEM;
    // An unreadable file gives empty text, and then the source, if any, is kept in its place.
    if (ca.empty() && !config.trustedCAPath.empty()) {
        std::ifstream in(config.trustedCAPath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        ca = text.str();
    }
    std::lock_guard lock(gMutex);
    gConfig = config;
    if (gConfig.defaultTimeout <= 0) gConfig.defaultTimeout = 20.0;
    // The source is kept only when no text was found, and never together with cached text.
    gCASource = ca.empty() ? config.trustedCASource : nullptr;
    gCAText = std::move(ca);
    ++gGeneration;
}

uint64_t Config::generation() {
    std::lock_guard lock(gMutex);
    return gGeneration;
}

std::string Config::trustedCA() {
    std::function<std::string()> source;
    uint64_t generation = 0;
    {
        std::lock_guard lock(gMutex);
        // Without a pending source, this returns the cached text, which may be empty.
        if (!gCASource) return gCAText;
        source = gCASource;
        generation = gGeneration;
    }
    std::string ca = source();
    std::lock_guard lock(gMutex);
    // Kept unless the configuration changed meanwhile; an empty text is asked for again.
    if (gGeneration == generation && !ca.empty()) {
        gCAText = ca;
        gCASource = nullptr;
    }
    return ca;
}

} // namespace net
