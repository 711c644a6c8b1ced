#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/Unlocked.h"
#include "tests/platform/foundation/AwaitOrDie.h"

using harness::awaitOrDie;

namespace {

// A field, its lock and the stores that reached "the disk", in order.
struct Kept {
    std::mutex mutex;
    int field = 0;
    std::mutex diskMutex;
    std::vector<int> disk;

    void set(int v, const std::function<void(int)>& beforeStore = nullptr) {
        {
            std::lock_guard lock(mutex);
            field = v;
        }
        fnd::storeNewest(mutex, v, [this] { return field; }, [&](int stored) {
            if (beforeStore) beforeStore(stored);
            std::lock_guard lock(diskMutex);
            disk.push_back(stored);
        });
    }
};

// Tells whether `mutex` is free, asked from another thread (a thread that
// holds it may not ask itself).
bool freeElsewhere(std::mutex& mutex) {
    return std::async(std::launch::async, [&mutex] {
               if (!mutex.try_lock()) return false;
               mutex.unlock();
               return true;
           })
        .get();
}

struct Built {
    Built(int id, std::mutex& guard, std::vector<bool>& freeAtDestruction)
        : id(id), guard(guard), freeAtDestruction(freeAtDestruction) {}
    ~Built() { freeAtDestruction.push_back(freeElsewhere(guard)); }
    int id;
    std::mutex& guard;
    std::vector<bool>& freeAtDestruction;
};

// Two builders of one slot: the first is held inside its build until the
// second has built and kept its own. Both get the second's; the first's is
// destroyed once, with the slot's lock free.
template <class Slot>
void twoBuildersKeepOne() {
    // Outlives the slot, whose instance reports into it when destroyed.
    std::vector<bool> freeAtDestruction;
    std::mutex mutex;
    Slot slot;
    std::latch building{1}, release{1};
    auto slow = std::async(std::launch::async, [&] {
        return fnd::makeOnce(mutex, slot, [&] {
            building.count_down();
            release.wait();
            return std::make_shared<Built>(1, mutex, freeAtDestruction);
        });
    });
    building.wait();
    auto fast = std::async(std::launch::async, [&] {
        return fnd::makeOnce(mutex, slot, [&] { return std::make_shared<Built>(2, mutex, freeAtDestruction); });
    });
    // The slow build holds no lock: the fast one finishes meanwhile.
    const auto kept = awaitOrDie(fast, "a build while another is under way");
    release.count_down();
    const auto late = awaitOrDie(slow, "the build that lost");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->id, 2);
    EXPECT_EQ(late, kept);
    EXPECT_EQ(freeAtDestruction, std::vector<bool>{true});
    // Found, not built again.
    EXPECT_EQ(fnd::makeOnce(mutex, slot, [&] { return std::make_shared<Built>(3, mutex, freeAtDestruction); }), kept);
    EXPECT_EQ(freeAtDestruction.size(), 1u);
}

} // namespace

// A setter whose store is held up lands after a newer setter's store: it
// stores the newer value again, so the last store is the value held.
TEST(StoreNewestTest, AStoreOvertakenByANewerValueStoresTheNewerOneLast) {
    Kept k;
    std::latch storing{1}, release{1};
    auto first = std::async(std::launch::async, [&] {
        k.set(1, [&](int stored) {
            if (stored != 1) return;
            storing.count_down();
            release.wait();
        });
    });
    storing.wait();
    // The held-up store holds no lock: a newer setter stores and returns meanwhile.
    auto second = std::async(std::launch::async, [&] { k.set(2); });
    awaitOrDie(second, "a setter while another is storing");
    release.count_down();
    awaitOrDie(first, "the overtaken setter");
    EXPECT_EQ(k.disk, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(k.field, 2);
}

// Both kinds of slot a lazily made member uses: held strongly, or weakly
// (made again once all have let go).
TEST(MakeOnceTest, TwoBuildersKeepTheFirstFinishedAndDestroyTheOtherWithTheLockFree) {
    twoBuildersKeepOne<std::shared_ptr<Built>>();
    twoBuildersKeepOne<std::weak_ptr<Built>>();
}

TEST(MakeOnceTest, AnEmptyBuildIsNotKeptAndAWeakSlotIsMadeAgainOnceLetGo) {
    std::mutex mutex;
    std::weak_ptr<int> slot;
    EXPECT_EQ(fnd::makeOnce(mutex, slot, [] { return std::shared_ptr<int>(); }), nullptr);
    auto made = fnd::makeOnce(mutex, slot, [] { return std::make_shared<int>(1); });
    ASSERT_TRUE(made);
    EXPECT_EQ(*fnd::makeOnce(mutex, slot, [] { return std::make_shared<int>(2); }), 1);
    made.reset();
    EXPECT_EQ(*fnd::makeOnce(mutex, slot, [] { return std::make_shared<int>(3); }), 3);
}
