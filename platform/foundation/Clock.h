#pragma once

#include <mutex>

namespace fnd {

// The one source of "now" for the process: real in the app, virtual in tests.
// Times are seconds since 1970-01-01 UTC.
class Clock {
public:
    static Clock& shared();

    double now() const;
    bool isVirtual() const;

    // Virtual time stands still until advanced; only the run loop advances it.
    void useVirtual(double startSeconds);
    void useReal();
    void advanceTo(double seconds);

    // Default start of the virtual clock: 2026-12-01 10:00:00 +08:00.
    static constexpr double kVirtualEpoch = 1796090400.0;

private:
    Clock() = default;
    mutable std::mutex mutex_;
    bool virtual_ = false;
    double virtualNow_ = 0;
};

} // namespace fnd
