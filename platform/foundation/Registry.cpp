#include "platform/foundation/Registry.h"

#include "platform/foundation/RunLoop.h"

namespace fnd {

Registry& Registry::shared() {
    // The run loop is made first so that it outlives the shared instances,
    // whose destructors at exit still invalidate their timers.
    RunLoop::main();
    static Registry registry;
    return registry;
}

void Registry::reset() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries.swap(entries_);
    }
    // Destructors may ask for other shared instances: they get fresh ones,
    // which the loop below does not see; drop those as well.
    while (!entries.empty()) {
        entries.pop_back();
    }
    std::lock_guard lock(mutex_);
    while (!entries_.empty()) {
        auto e = std::move(entries_.back());
        entries_.pop_back();
    }
}

} // namespace fnd
