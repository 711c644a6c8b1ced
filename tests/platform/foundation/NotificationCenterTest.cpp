/*
 * Tests NotificationCenter, where defaultCenter returns one shared center and addObserver returns
 * an ObserverToken. Destroying, moving from or calling remove() on the token unregisters its
 * block. post and postWithUserInfo call the matching observers on the posting thread, in the order
 * they were added, before returning, and an empty name matches every notification. The tests also
 * cover observers removed or added during a delivery, a token that outlives the center, and posts
 * from several threads while tokens come and go.
 */
#include <atomic>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class NotificationCenterTest : public harness::HarvestTest {};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInOrderWithObjectAndUserInfo) {
    auto center = NotificationCenter::defaultCenter();
    EXPECT_EQ(center, NotificationCenter::defaultCenter());
    std::vector<std::string> log;
    auto a = center->addObserver("loginSuccess", [&](const Notification& n) {
        // userInfo arrives as JSON through info(), and the sender as a std::any in n.object.
        log.push_back("a:" + n.info().value("user", std::string()) + ":" + std::any_cast<std::string>(n.object));
    });
    // The catch-all is added between a and b, so it is called between them.
    auto all = center->addObserver("", [&](const Notification& n) { log.push_back("all:" + n.name); });
    auto b = center->addObserver("loginSuccess", [&](const Notification& n) {
        log.push_back(std::string("b:") + (n.userInfo ? "info" : "none"));
    });
    center->postWithUserInfo("loginSuccess", {{"user", "u1"}}, std::string("sender"));
    center->post("other");
    EXPECT_EQ(log, (std::vector<std::string>{"a:u1:sender", "all:loginSuccess", "b:info", "all:other"}));
    // observerCount counts only observers registered under this name, not the catch-all.
    EXPECT_EQ(center->observerCount("loginSuccess"), 2u);
}

TEST_F(NotificationCenterTest, TokenRemovesObserverWhenDestroyedOrMoved) {
    auto center = NotificationCenter::defaultCenter();
    int calls = 0;
    {
        auto token = center->addObserver("ping", [&](const Notification&) { ++calls; });
        center->post("ping");
        // The move carries the registration over, so the second post still counts and calls ends
        // at 2.
        ObserverToken moved = std::move(token);
        EXPECT_FALSE(token.isActive());
        EXPECT_TRUE(moved.isActive());
        center->post("ping");
    }
    center->post("ping");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(center->observerCount("ping"), 0u);

    // A screen that owns its token: once the screen is gone nothing calls into it.
    struct Screen {
        int seen = 0;
        ObserverToken token;
    };
    auto screen = std::make_unique<Screen>();
    // The block holds a raw pointer to the screen. The token that keeps the block registered is
    // destroyed with the screen, so the block cannot be called after the screen is gone.
    screen->token = center->addObserver("ping", [s = screen.get()](const Notification&) { ++s->seen; });
    center->post("ping");
    EXPECT_EQ(screen->seen, 1);
    screen.reset();
    center->post("ping"); // ASan would report a use after free here
    EXPECT_EQ(center->observerCount("ping"), 0u);
}

TEST_F(NotificationCenterTest, RemovalDuringDeliveryIsSafe) {
    auto center = NotificationCenter::defaultCenter();
    std::vector<std::string> log;
    ObserverToken second;
    std::unique_ptr<ObserverToken> self;
    auto first = center->addObserver("x", [&](const Notification&) {
        log.push_back("first");
        second.remove(); // a later observer removed by an earlier one is not called
    });
    second = center->addObserver("x", [&](const Notification&) { log.push_back("second"); });
    self = std::make_unique<ObserverToken>(center->addObserver("x", [&](const Notification&) {
        log.push_back("self");
        self.reset(); // an observer removing itself, destroying its own block
    }));
    auto added = ObserverToken();
    auto adder = center->addObserver("x", [&](const Notification&) {
        // An observer added during a delivery is not called in that delivery, only from the next
        // post.
        if (!added.isActive()) added = center->addObserver("x", [&](const Notification&) { log.push_back("added"); });
    });
    center->post("x");
    // On the first post, first removes second, self removes itself, and adder registers an
    // observer that does not yet run. On the second post, first runs, adder does nothing, and
    // added runs.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self"}));
    log.clear();
    center->post("x");
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST_F(NotificationCenterTest, TokenOutlivingTheCenterIsHarmless) {
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver("x", [](const Notification&) {});
    harness::resetProcessState(); // the center goes away with the registry
    EXPECT_FALSE(token.isActive());
    // remove() on a token whose center is gone does nothing.
    token.remove();
}

TEST_F(NotificationCenterTest, PostsFromWorkersWhileObserversComeAndGo) {
    auto center = NotificationCenter::defaultCenter();
    std::atomic<int> delivered{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> posters;
    // Three threads post without pause until stop is set, so registration and removal race with
    // delivery.
    for (int i = 0; i < 3; ++i)
        posters.emplace_back([&] {
            while (!stop) center->post("tick");
        });
    for (int round = 0; round < 300; ++round) {
        // The block owns state that dies with it: a call after removal would touch freed memory.
        auto owned = std::make_shared<int>(round);
        ObserverToken token = center->addObserver("tick", [&delivered, owned](const Notification&) {
            delivered += *owned >= 0 ? 1 : 0;
        });
    } // each token removed while posts are running
    stop = true;
    for (auto& t : posters) t.join();
    // Once every token is gone, no observer stays registered.
    EXPECT_EQ(center->observerCount("tick"), 0u);
}
