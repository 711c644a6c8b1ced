#pragma once

#include <functional>
#include <string>

namespace fnd {

// The one logger: every line passes the redaction list before it reaches stderr.
class Log {
public:
    static void write(const std::string& line);
    // Masks the values of secret keys ("password=..", "\"loginToken\":\"..\"")
    // and every registered secret value.
    static std::string redact(const std::string& line);
    // How a phone number (138****8000) and a card number (****1234) show in a
    // log; anything shorter than eight characters is hidden whole.
    static std::string maskPhone(const std::string& value);
    static std::string maskCard(const std::string& value);
    // Runtime secrets (tokens, codes) masked wherever they appear.
    static void addSecret(const std::string& value);
    static void removeSecret(const std::string& value);
    static void clearSecrets();
    // Tests capture lines; nullptr restores stderr.
    static void setSink(std::function<void(const std::string&)> sink);
    // Whether lines go to a sink rather than stderr.
    static bool hasSink();
};

void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace fnd

// "%s [Line %d] ..." with the calling function and line.
#define DLOG(fmt, ...) \
    ::fnd::logf("%s [Line %d] " fmt, __PRETTY_FUNCTION__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
