#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace fnd {

// Work on data that a lock guards, done with the lock free: storing a value
// or building an object may take other locks, write files or ask for shared
// instances, so neither runs under the lock of the data it is about.

// Stores `value` with no lock held, then compares it with what is held now
// (`held()`, read under `mutex`): a racing setter may have stored its value
// before this one's store landed, so while the two differ the held value is
// stored again. The store thus ends with the newest value. A store that
// fails does not end the loop; the caller reports failures from `store`.
template <class Mutex, class T, class Held, class Store>
void storeNewest(Mutex& mutex, T value, Held held, Store store) {
    for (;;) {
        store(std::as_const(value));
        std::lock_guard lock(mutex);
        T now = held();
        if (now == value) return;
        value = std::move(now);
    }
}

namespace detail {
template <class Slot>
struct OnceSlot;
template <class T>
struct OnceSlot<std::shared_ptr<T>> {
    using Value = std::shared_ptr<T>;
    static Value read(const std::shared_ptr<T>& slot) { return slot; }
};
// Kept weakly: made again once every user has let go.
template <class T>
struct OnceSlot<std::weak_ptr<T>> {
    using Value = std::shared_ptr<T>;
    static Value read(const std::weak_ptr<T>& slot) { return slot.lock(); }
};
template <class T>
struct OnceSlot<std::optional<T>> {
    using Value = std::optional<T>;
    static Value read(const std::optional<T>& slot) { return slot; }
};
} // namespace detail

// The object in `slot` (a shared_ptr, weak_ptr or optional that `mutex`
// guards), made by `make()` when there is none. It is made with no lock held;
// two threads that find none both make one, the first to finish is kept and
// returned to both, and the other is destroyed after the lock is let go. An
// empty result of `make()` is not kept: the next call makes again.
template <class Mutex, class Slot, class Make>
typename detail::OnceSlot<Slot>::Value makeOnce(Mutex& mutex, Slot& slot, Make make) {
    using Value = typename detail::OnceSlot<Slot>::Value;
    {
        std::lock_guard lock(mutex);
        if (Value held = detail::OnceSlot<Slot>::read(slot)) return held;
    }
    Value made = make();
    Value kept;
    {
        std::lock_guard lock(mutex);
        kept = detail::OnceSlot<Slot>::read(slot);
        if (!kept && made) slot = kept = made;
    }
    return kept;
}

} // namespace fnd
