#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace fnd {

// The one logger: every line passes the redaction list before it reaches stderr.
class Log {
public:
    static void write(const std::string& line);
    // Whether a line written now reaches a sink or a destination: a line
    // costly to make need not be made when it would not.
    static bool heard();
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
    // Tests capture lines; nullptr gives them back to the destination below.
    static void setSink(std::function<void(const std::string&)> sink);
    // Whether the program's lines reach stderr (no sink takes them, and the
    // destination includes stderr).
    static bool reachesStderr();
    // Where the program's lines go when no sink takes them: to a file (none
    // when `file` is empty) and to stderr when `toStderr`. The file is kept
    // under kFileLimit bytes: a full one becomes "<file>.1", replacing the
    // one before, and a new one starts. False with the reason when the file
    // cannot be opened; the lines then go to stderr. Until set, stderr.
    static bool setDestination(const std::string& file, bool toStderr, std::string& error);
    static constexpr size_t kFileLimit = 4 * 1024 * 1024;
};

void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace fnd

// "%s [Line %d] ..." with the calling function and line.
#define DLOG(fmt, ...) \
    ::fnd::logf("%s [Line %d] " fmt, __PRETTY_FUNCTION__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
