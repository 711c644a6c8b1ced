#include <future>
#include <latch>
#include <memory>
#include <mutex>

#include "platform/foundation/Registry.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/foundation/AwaitOrDie.h"

using harness::awaitOrDie;

namespace {

struct Scene {
    std::mutex prefsLock; // stands for a platform lock (the preferences')
    std::latch holderHasLock{1};
    std::latch constructing{1};    // the first instance's constructor is running
};
Scene* gScene = nullptr;

struct Other {};

// Its constructor waits for a lock whose holder asks for another shared
// instance before letting go.
struct NeedsLock {
    NeedsLock() {
        gScene->constructing.count_down();
        std::lock_guard lock(gScene->prefsLock);
    }
};

struct Counted {
    explicit Counted(int id, std::shared_ptr<int> destroyed) : id(id), destroyed(std::move(destroyed)) {}
    ~Counted() { ++*destroyed; }
    int id;
    std::shared_ptr<int> destroyed;
};

// Builds Counted(id) on a thread of its own: the build tells `started`, then
// waits for `release` before it returns.
std::future<std::shared_ptr<Counted>> heldBuild(std::latch& started, std::latch& release, int id,
                                                std::shared_ptr<int> destroyed) {
    return std::async(std::launch::async, [&started, &release, id, destroyed] {
        return fnd::shared<Counted>([&] {
            started.count_down();
            release.wait();
            return std::make_shared<Counted>(id, destroyed);
        });
    });
}

struct Outer {
    Outer() : inner(fnd::shared<Other>()) {}
    std::shared_ptr<Other> inner;
};

} // namespace

class RegistryTest : public harness::HarvestTest {};

TEST_F(RegistryTest, AConstructorWaitingForALockWhoseHolderAsksForAnotherInstanceFinishes) {
    Scene scene;
    gScene = &scene;
    auto holder = std::async(std::launch::async, [&] {
        std::lock_guard lock(scene.prefsLock);
        scene.holderHasLock.count_down();
        scene.constructing.wait();
        return fnd::shared<Other>(); // the registry must not be held by the constructor above
    });
    scene.holderHasLock.wait();
    auto main = std::async(std::launch::async, [] { return fnd::shared<NeedsLock>(); });
    auto other = awaitOrDie(holder, "the lock holder asking for a shared instance");
    auto built = awaitOrDie(main, "the constructor waiting for the lock");
    EXPECT_TRUE(built);
    EXPECT_EQ(other, fnd::shared<Other>());
    EXPECT_EQ(built, fnd::shared<NeedsLock>());
}

TEST_F(RegistryTest, TwoBuildsAtOnceShareTheFirstPublishedAndDropTheOther) {
    auto destroyed = std::make_shared<int>(0);
    std::latch slowBuilding{1}, fastPublished{1};
    auto slow = heldBuild(slowBuilding, fastPublished, 1, destroyed);
    slowBuilding.wait();
    auto fast = fnd::shared<Counted>([&] { return std::make_shared<Counted>(2, destroyed); });
    fastPublished.count_down();
    auto late = awaitOrDie(slow, "the second build");
    EXPECT_EQ(fast->id, 2);
    EXPECT_EQ(late, fast);
    EXPECT_EQ(*destroyed, 1); // the slow build's instance is gone
    EXPECT_EQ(fnd::shared<Counted>([&] { return std::make_shared<Counted>(3, destroyed); }), fast);
    EXPECT_EQ(*destroyed, 1); // a published instance is not built again
}

TEST_F(RegistryTest, NestedInstancesAndResetDuringABuild) {
    // A constructor may ask for another shared instance on its own thread.
    auto outer = fnd::shared<Outer>();
    EXPECT_EQ(outer->inner, fnd::shared<Other>());

    // A build that a reset overtakes stays out of the fresh registry.
    auto destroyed = std::make_shared<int>(0);
    std::latch building{1}, resetDone{1};
    auto stale = heldBuild(building, resetDone, 1, destroyed);
    building.wait();
    fnd::Registry::shared().reset();
    resetDone.count_down();
    auto old = awaitOrDie(stale, "the build overtaken by a reset");
    EXPECT_EQ(old->id, 1);
    auto fresh = fnd::shared<Counted>([&] { return std::make_shared<Counted>(2, destroyed); });
    EXPECT_EQ(fresh->id, 2);
    EXPECT_NE(fnd::shared<Outer>(), outer);
}
