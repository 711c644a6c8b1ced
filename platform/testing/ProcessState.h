#pragma once

#include <functional>

namespace harness {

// Back to a fresh process: pending work dropped, shared instances destroyed,
// log secrets and sink cleared. Tests run it around each case; the client
// runs it to relaunch and before it exits.
void resetProcessState();

// Platform pieces that keep state outside the registry register a reset here.
void addResetHook(std::function<void()> hook);

} // namespace harness
