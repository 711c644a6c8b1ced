/*
 * Checks net::Reachability in two ways: statusFor maps an interface list to a status, and the
 * shared instance passes status changes to observers and to the change block. The delivery tests
 * set a status, drain the main queue with runUntilIdle or runFor, and then read what the callbacks
 * recorded. A status given to setStatus stops the monitor, while one given to pinStatus still
 * holds after a later startMonitoring.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/net/Reachability.h"
#include "platform/testing/HarvestTest.h"

namespace {

using net::ReachabilityStatus;

class ReachabilityTest : public harness::HarvestTest {};

TEST_F(ReachabilityTest, StatusComesFromTheInterfaceList) {
    // The ipv4 flag follows the address: any colon, as in "fe80::1", marks the interface as IPv6.
    auto iface = [](std::string name, std::string address, bool up = true, bool loopback = false) {
        net::NetworkInterface n;
        n.name = std::move(name);
        n.address = std::move(address);
        n.ipv4 = n.address.find(':') == std::string::npos;
        n.up = up;
        n.loopback = loopback;
        return n;
    };
    struct Case {
        std::vector<net::NetworkInterface> list;
        ReachabilityStatus expected;
    };
    // No interface, only a loopback, an interface that is down, or only a link-local IPv6 address
    // each give NotReachable. eth0 or wlan0 gives ViaWiFi and wwan0 gives ViaWWAN. With rmnet0
    // listed before wlan0, the result is still ViaWiFi.
    std::vector<Case> cases = {
        {{}, ReachabilityStatus::NotReachable},
        {{iface("lo", "127.0.0.1", true, true)}, ReachabilityStatus::NotReachable},
        {{iface("eth0", "10.0.0.5")}, ReachabilityStatus::ViaWiFi},
        {{iface("eth0", "10.0.0.5", false)}, ReachabilityStatus::NotReachable},
        {{iface("wlan0", "fe80::1")}, ReachabilityStatus::NotReachable},
        {{iface("wlan0", "2001:db8::1")}, ReachabilityStatus::ViaWiFi},
        {{iface("wwan0", "10.64.1.2")}, ReachabilityStatus::ViaWWAN},
        {{iface("rmnet0", "10.64.1.2"), iface("wlan0", "192.168.1.3")}, ReachabilityStatus::ViaWiFi},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(net::Reachability::statusFor(cases[i].list), cases[i].expected) << "case " << i;
}

TEST_F(ReachabilityTest, ChangesReachObserversOnTheMainQueueOnce) {
    auto reach = net::Reachability::shared();
    EXPECT_EQ(reach->status(), ReachabilityStatus::Unknown);
    std::vector<ReachabilityStatus> heard, block;
    auto token = reach->addObserver([&](ReachabilityStatus s) { heard.push_back(s); });
    reach->setChangeBlock([&](ReachabilityStatus s) { block.push_back(s); });

    reach->setStatus(ReachabilityStatus::ViaWWAN);
    EXPECT_TRUE(heard.empty());  // never inside the setter
    runUntilIdle();
    // A repeat of the same status is not heard again, so ViaWWAN appears once in the expected
    // list.
    reach->setStatus(ReachabilityStatus::ViaWWAN);
    // A status set on another thread still reaches the callbacks only through the main queue,
    // after runUntilIdle.
    std::thread([&] { reach->setStatus(ReachabilityStatus::NotReachable); }).join();
    runUntilIdle();
    EXPECT_EQ(heard, (std::vector{ReachabilityStatus::ViaWWAN, ReachabilityStatus::NotReachable}));
    EXPECT_EQ(block, heard);
    EXPECT_FALSE(reach->isReachable());

    reach->removeObserver(token);
    reach->startMonitoring();
    EXPECT_TRUE(reach->isMonitoring());
    // Starting the monitor takes a reading at once, so the status leaves Unknown before the loop
    // runs.
    EXPECT_NE(reach->status(), ReachabilityStatus::Unknown);
    ReachabilityStatus seenElsewhere = ReachabilityStatus::Unknown;
    std::thread([&] { seenElsewhere = reach->status(); }).join();
    EXPECT_EQ(seenElsewhere, reach->status());
    reach->setStatus(ReachabilityStatus::ViaWiFi);  // a pinned status stops the monitor
    EXPECT_FALSE(reach->isMonitoring());
    // The observer was removed before the monitor started, so heard keeps its two entries while
    // the loop runs.
    runFor(30);
    EXPECT_TRUE(reach->isReachableViaWiFi());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(ReachabilityTest, APinnedStatusOutlivesMonitoring) {
    auto reach = net::Reachability::shared();
    reach->pinStatus(ReachabilityStatus::ViaWiFi);
    EXPECT_TRUE(reach->isPinned());
    // Whatever the machine's interfaces say, a start of the monitor and its readings keep the pin.
    reach->startMonitoring();
    EXPECT_TRUE(reach->isMonitoring());
    runFor(30);
    EXPECT_TRUE(reach->isReachableViaWiFi());
}

} // namespace
