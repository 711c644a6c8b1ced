#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace net {

// Settings of the net layer. The app fills it from its settings at start;
// tests set it directly.
struct Config {
    // Extra trusted CA certificate (PEM text, or a file holding it); the
    // system's CAs stay trusted as well.
    std::string trustedCAPEM;
    std::string trustedCAPath;
    // Where neither is set: the PEM text, asked for when the CA is first
    // needed (a request, the web engine's start), so that a run which never
    // needs it never makes it.
    std::function<std::string()> trustedCASource;
    // Time-out of a request that sets none, in seconds.
    double defaultTimeout = 20.0;
    // A kept-alive connection is reused only while it has been idle for less
    // than this. Servers close idle connections (the stand-in after 5 s, many
    // others too); one they close while a request is on its way loses it.
    double reuseIdleSeconds = 4.0;

    static Config current();
    static void set(const Config& config);
    // Bumped by every set(): the HTTP thread drops connections made under an older one.
    static uint64_t generation();
    // trustedCAPEM, or the text of trustedCAPath when only that is set, or
    // that of trustedCASource (asked once, with no lock held).
    static std::string trustedCA();
};

} // namespace net
