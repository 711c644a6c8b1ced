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

std::shared_ptr<void> Registry::find(std::type_index type, uint64_t& epoch) {
    std::lock_guard lock(mutex_);
    epoch = epoch_;
    for (auto& e : entries_)
        if (e.type == type) return e.object;
    return nullptr;
}

std::shared_ptr<void> Registry::publish(std::type_index type, const std::shared_ptr<void>& made, uint64_t epoch) {
    std::lock_guard lock(mutex_);
    if (epoch != epoch_) return made;
    for (auto& e : entries_)
        if (e.type == type) return e.object;
    entries_.push_back({type, made});
    return made;
}

void Registry::reset() {
    // Destructors may ask for other shared instances: they get fresh ones,
    // which are dropped in the next round.
    for (;;) {
        std::vector<Entry> entries;
        {
            std::lock_guard lock(mutex_);
            ++epoch_;
            entries.swap(entries_);
        }
        if (entries.empty()) return;
        while (!entries.empty()) entries.pop_back();
    }
}

} // namespace fnd
