/*
 * Keeps the listener's connections in a map keyed by id under one mutex, so calls may come from
 * any thread. Evicted entries stay in the map, uncounted, until remove drops them.
 */
#include "service/ConnectionTable.h"

#include <sys/socket.h>

namespace svc {

std::optional<uint64_t> ConnectionTable::admit(int fd, const std::string& client) {
    std::lock_guard lock(mutex_);
    size_t open = 0;
    Entry* longest = nullptr;
    for (auto& [id, e] : entries_) {
        if (e.evicted) continue;
        ++open;
        // Only idle entries can be evicted, and the lowest waitingSince marks the one waiting
        // longest.
        if (!e.busy && (!longest || e.waitingSince < longest->waitingSince)) longest = &e;
    }
    if (open >= limits_.maxConnections) {
        // When every open connection is busy, the new one is refused.
        if (!longest) return std::nullopt;
        // The shutdown wakes whichever thread serves that connection.
        longest->evicted = true;
        ::shutdown(longest->fd, SHUT_RDWR);
    }
    const uint64_t id = ++next_;
    entries_[id] = {fd, client, false, false, ++waitOrder_};
    return id;
}

bool ConnectionTable::startRequest(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end() || it->second.evicted) return false;
    size_t busy = 0;
    for (const auto& [other, e] : entries_)
        if (e.busy && !e.evicted && e.client == it->second.client) ++busy;
    // With the limit at 64 and 64 busy from one address, a 65th gets false and stays idle.
    if (busy >= limits_.connectionsPerClient) return false;
    it->second.busy = true;
    return true;
}

void ConnectionTable::endRequest(uint64_t id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.busy = false;
    // A fresh order places the just-answered connection last in line for eviction.
    it->second.waitingSince = ++waitOrder_;
}

void ConnectionTable::remove(uint64_t id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

void ConnectionTable::shutdownAll() {
    std::lock_guard lock(mutex_);
    for (auto& [id, e] : entries_) {
        e.evicted = true;
        ::shutdown(e.fd, SHUT_RDWR);
    }
}

size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace svc
