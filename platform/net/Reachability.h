#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fnd {
class Timer;
}

namespace net {

// The platform's values.
enum class ReachabilityStatus { Unknown = -1, NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };

struct NetworkInterface {
    std::string name;
    std::string address;  // numeric IPv4 or IPv6
    bool ipv4 = false;
    bool up = false;      // up and running
    bool loopback = false;
};

// Network reachability from the interface list. The status is readable from
// any thread; observers hear changes on the main queue.
class Reachability {
public:
    using Observer = std::function<void(ReachabilityStatus)>;

    static std::shared_ptr<Reachability> shared();
    ~Reachability();

    // Reads the interfaces now and then every few seconds on the main run loop.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    ReachabilityStatus status() const { return status_.load(); }
    bool isReachable() const;
    bool isReachableViaWiFi() const { return status() == ReachabilityStatus::ViaWiFi; }
    bool isReachableViaWWAN() const { return status() == ReachabilityStatus::ViaWWAN; }

    // Tests pin a status: monitoring stops and observers hear the change.
    void setStatus(ReachabilityStatus status);
    // A status that no reading of the interfaces replaces, monitoring or not
    // (a client talking to a stand-in on loopback, where no interface is up).
    void pinStatus(ReachabilityStatus status);
    bool isPinned() const { return pinned_; }

    // The platform's single change block, plus any number of observers.
    void setChangeBlock(Observer block);
    uint64_t addObserver(Observer observer);
    void removeObserver(uint64_t token);

    static std::vector<NetworkInterface> interfaces();
    // Cellular interface names (wwan, rmnet, ppp, ...) count as WWAN; any other
    // running non-loopback interface with an address as WiFi.
    static ReachabilityStatus statusFor(const std::vector<NetworkInterface>& list);

private:
    void update(ReachabilityStatus status);
    void poll();

    std::atomic<ReachabilityStatus> status_{ReachabilityStatus::Unknown};
    std::atomic<bool> pinned_{false};
    mutable std::mutex mutex_;
    Observer changeBlock_;
    std::map<uint64_t, Observer> observers_;
    uint64_t nextToken_ = 1;
    std::shared_ptr<fnd::Timer> timer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

const char* toString(ReachabilityStatus status);

} // namespace net
