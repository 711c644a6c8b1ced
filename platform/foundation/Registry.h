#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace fnd {

// Holds every shared instance of the process; the test harness resets it so
// each test starts from fresh process state.
//
// An instance is built with no lock held: its constructor may wait for other
// locks, whose holders may in turn ask for shared instances. Two threads that
// build the same type at once both build it; the first to finish is published
// and every caller gets that one, the other is dropped (outside the lock).
class Registry {
public:
    static Registry& shared();

    template <class T>
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make) {
        const std::type_index type(typeid(T));
        uint64_t epoch = 0;
        if (auto found = find(type, epoch)) return std::static_pointer_cast<T>(found);
        std::shared_ptr<void> made = make();
        return std::static_pointer_cast<T>(publish(type, made, epoch));
    }

    // Destroys the instances, newest first, with no lock held.
    void reset();

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    // The published instance of `type`, or null; `epoch` tells which
    // generation of the registry answered.
    std::shared_ptr<void> find(std::type_index type, uint64_t& epoch);
    // Publishes `made` unless an instance of `type` came first (that one is
    // returned). A build that a reset overtook is handed back unpublished:
    // it belongs to the state before the reset.
    std::shared_ptr<void> publish(std::type_index type, const std::shared_ptr<void>& made, uint64_t epoch);

    std::mutex mutex_;
    std::vector<Entry> entries_;
    uint64_t epoch_ = 0;
};

// The one instance of T, made with `new T()` on first use.
template <class T>
std::shared_ptr<T> shared() {
    return Registry::shared().get<T>([] { return std::shared_ptr<T>(new T()); });
}

template <class T>
std::shared_ptr<T> shared(const std::function<std::shared_ptr<T>()>& make) {
    return Registry::shared().get<T>(make);
}

} // namespace fnd
