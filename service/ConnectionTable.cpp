#include "service/ConnectionTable.h"

#include <sys/socket.h>

namespace svc {

std::optional<uint64_t> ConnectionTable::admit(int fd, const std::string& client) {
    std::lock_guard lock(mutex_);
    size_t mine = 0, all = 0;
    for (const auto& [id, e] : entries_) {
        if (e.evicted) continue;
        ++all;
        if (e.client == client) ++mine;
    }
    if (mine >= limits_.connectionsPerClient) {
        if (!evictIdle(&client)) return std::nullopt;
        --all;
    }
    if (all >= limits_.maxConnections && !evictIdle(nullptr)) return std::nullopt;
    const uint64_t id = ++next_;
    entries_[id] = {fd, client, false, false, 0};
    return id;
}

bool ConnectionTable::evictIdle(const std::string* client) {
    Entry* oldest = nullptr;
    for (auto& [id, e] : entries_)
        if (e.idle && !e.evicted && (!client || e.client == *client) && (!oldest || e.idleSince < oldest->idleSince))
            oldest = &e;
    if (!oldest) return false;
    oldest->evicted = true;
    ::shutdown(oldest->fd, SHUT_RDWR);
    return true;
}

void ConnectionTable::setIdle(uint64_t id, bool idle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->second.idle = idle;
    if (idle) it->second.idleSince = ++idleOrder_;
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
