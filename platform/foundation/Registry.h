#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <vector>

namespace fnd {

// Holds every shared instance of the process; the test harness resets it so
// each test starts from fresh process state.
class Registry {
public:
    static Registry& shared();

    template <class T>
    std::shared_ptr<T> get(const std::function<std::shared_ptr<T>()>& make) {
        std::lock_guard lock(mutex_);
        for (auto& e : entries_)
            if (e.type == std::type_index(typeid(T))) return std::static_pointer_cast<T>(e.object);
        auto object = make();
        entries_.push_back({std::type_index(typeid(T)), object});
        return object;
    }

    // Destroys the instances, newest first.
    void reset();

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::recursive_mutex mutex_;
    std::vector<Entry> entries_;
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
