/*
 * Records in a process-wide atomic flag that teardown has begun, and reports it outside
 * sanitizer-checked builds.
 */
#include "platform/foundation/ProcessEnd.h"

#include <atomic>

namespace fnd {

namespace {
std::atomic<bool> gTeardownOnly{false};
}

void setProcessEnding() { gTeardownOnly = true; }

bool processEnding() { return !kCheckedBuild && gTeardownOnly.load(); }

} // namespace fnd
