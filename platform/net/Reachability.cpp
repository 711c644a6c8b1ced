/*
 * Decides whether the network can be reached by listing the host's IP interfaces and sorting them
 * into WiFi or cellular by name. A repeating run-loop timer polls that list, and each result goes
 * through update(), which stores it atomically and, only on a change, queues a main-queue call to
 * the change block and observers. Queued work holds a weak reference that expires with the object.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Unlocked.h"

namespace net {

namespace {
constexpr double kPollInterval = 5.0;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
} // namespace

const char* toString(ReachabilityStatus status) {
    switch (status) {
    case ReachabilityStatus::NotReachable: return "NotReachable";
    case ReachabilityStatus::ViaWWAN: return "WWAN";
    case ReachabilityStatus::ViaWiFi: return "WiFi";
    default: return "Unknown";
    }
}

std::shared_ptr<Reachability> Reachability::shared() { return fnd::shared<Reachability>(); }

Reachability::~Reachability() {
    *alive_ = false;
    if (timer_) timer_->invalidate();
}

std::vector<NetworkInterface> Reachability::interfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    // On failure the list is empty, which statusFor reads as NotReachable.
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        int family = i->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        char host[NI_MAXHOST] = {0};
        // getnameinfo needs the exact address size for the family; NI_NUMERICHOST limits it to
        // formatting, with no name lookup.
        socklen_t len = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
        if (getnameinfo(i->ifa_addr, len, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        NetworkInterface n;
        n.name = i->ifa_name ? i->ifa_name : "";
        n.address = host;
        n.ipv4 = family == AF_INET;
        n.up = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
        n.loopback = i->ifa_flags & IFF_LOOPBACK;
        out.push_back(std::move(n));
    }
    freeifaddrs(list);
    return out;
}

ReachabilityStatus Reachability::statusFor(const std::vector<NetworkInterface>& list) {
    bool wifi = false, wwan = false;
    for (const auto& n : list) {
        if (!n.up || n.loopback || n.address.empty()) continue;
        if (!n.ipv4 && startsWith(n.address, "fe80")) continue;  // link-local only
        if (startsWith(n.name, "wwan") || startsWith(n.name, "rmnet") || startsWith(n.name, "ppp") ||
            startsWith(n.name, "pdp_ip"))
            wwan = true;
        else
            wifi = true;
    }
    return wifi ? ReachabilityStatus::ViaWiFi : wwan ? ReachabilityStatus::ViaWWAN : ReachabilityStatus::NotReachable;
}

bool Reachability::isReachable() const {
    auto s = status();
    return s == ReachabilityStatus::ViaWiFi || s == ReachabilityStatus::ViaWWAN;
}

void Reachability::startMonitoring() {
    // Scheduled unlocked (the run loop takes its own lock); a timer another
    // thread started meanwhile wins and this one is stopped.
    std::shared_ptr<fnd::Timer> mine;
    const auto kept = fnd::makeOnce(mutex_, timer_, [&] {
        std::weak_ptr<bool> alive = alive_;
        return mine = fnd::Timer::scheduled(kPollInterval, true, [this, alive](fnd::Timer&) {
            if (alive.lock()) poll();
        });
    });
    // mine is set only inside the lambda, so null here means no new timer was made.
    if (!mine) return; // already monitoring
    if (kept != mine) {
        mine->invalidate();
        return;
    }
    // Reads once now rather than waiting a whole poll interval.
    poll();
}

void Reachability::stopMonitoring() {
    std::shared_ptr<fnd::Timer> timer;
    {
        std::lock_guard lock(mutex_);
        // The timer is taken out under the lock but invalidated after release, so mutex_ is never
        // held while the run loop locks.
        timer.swap(timer_);
    }
    if (timer) timer->invalidate();
}

bool Reachability::isMonitoring() const {
    std::lock_guard lock(mutex_);
    return timer_ != nullptr;
}

void Reachability::poll() {
    if (pinned_) return;
    update(statusFor(interfaces()));
}

void Reachability::setStatus(ReachabilityStatus status) {
    // Stopping first keeps a later poll from overwriting the set status.
    stopMonitoring();
    update(status);
}

void Reachability::pinStatus(ReachabilityStatus status) {
    // Set before update so any poll from here on returns without reading the interfaces.
    pinned_ = true;
    update(status);
}

void Reachability::update(ReachabilityStatus status) {
    // exchange stores and reads in one step, so two threads reporting the same new status notify
    // once.
    if (status_.exchange(status) == status) return;
    std::weak_ptr<bool> alive = alive_;
    fnd::MainQueue::async([this, alive, status] {
        if (!alive.lock()) return;
        std::vector<Observer> targets;
        {
            std::lock_guard lock(mutex_);
            // Observers are copied under the lock and called after it is released, so an observer
            // may add or remove observers without deadlocking.
            if (changeBlock_) targets.push_back(changeBlock_);
            for (auto& [token, o] : observers_) targets.push_back(o);
        }
        for (auto& o : targets) o(status);
    });
}

void Reachability::setChangeBlock(Observer block) {
    std::lock_guard lock(mutex_);
    changeBlock_ = std::move(block);
}

uint64_t Reachability::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    observers_[nextToken_] = std::move(observer);
    return nextToken_++;
}

void Reachability::removeObserver(uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

} // namespace net
