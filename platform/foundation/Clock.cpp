/*
 * A single process clock whose mutex guards the real/virtual switch and the virtual time; now()
 * returns one or the other.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace fnd {

Clock& Clock::shared() {
    static Clock clock;
    return clock;
}

double Clock::now() const {
    std::lock_guard lock(mutex_);
    if (virtual_) return virtualNow_;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool Clock::isVirtual() const {
    std::lock_guard lock(mutex_);
    return virtual_;
}

void Clock::useVirtual(double startSeconds) {
    std::lock_guard lock(mutex_);
    virtual_ = true;
    virtualNow_ = startSeconds;
}

void Clock::useReal() {
    std::lock_guard lock(mutex_);
    virtual_ = false;
}

void Clock::advanceTo(double seconds) {
    std::lock_guard lock(mutex_);
    // Moves only forward and only in virtual mode; an earlier time, or real mode, changes nothing.
    if (virtual_ && seconds > virtualNow_) virtualNow_ = seconds;
}

} // namespace fnd
