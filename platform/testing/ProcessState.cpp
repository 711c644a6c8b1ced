/*
 * Keeps the reset hooks and runs the full reset: drain queues, clear the run loop and registry,
 * run every hook, then clear the log's secrets and sink.
 */
#include "platform/testing/ProcessState.h"

#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"

namespace harness {

namespace {
std::mutex gHookMutex;
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
} // namespace

void addResetHook(std::function<void()> hook) {
    std::lock_guard lock(gHookMutex);
    hooks().push_back(std::move(hook));
}

void resetProcessState() {
    fnd::GlobalQueue::drain();
    fnd::RunLoop::main().reset();
    fnd::Registry::shared().reset();
    // Cleared a second time after the registry reset, so work queued during that reset is dropped
    // too.
    fnd::RunLoop::main().reset();
    std::vector<std::function<void()>> copy;
    {
        std::lock_guard lock(gHookMutex);
        // Hooks run on a copy outside the lock, so a hook may call addResetHook without
        // deadlocking.
        copy = hooks();
    }
    for (auto& h : copy) h();
    fnd::Log::clearSecrets();
    fnd::Log::setSink(nullptr);
}

} // namespace harness
