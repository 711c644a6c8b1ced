#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace svc {

// How long and how many: what one client, or all of them, may hold of a listener.
struct ConnectionLimits {
    double requestReadSeconds = 5;   // to read a request's headers and body, from its first byte
    double keepAliveSeconds = 5;     // idle between requests (and before the first)
    double writeSeconds = 5;         // for each write to make progress
    size_t connectionsPerClient = 64;  // busy with a request at a time, per client address
    size_t maxConnections = 512;       // open at a time, busy or not
};

// The open connections of the service's listeners, by client address. A
// connection is busy from its request's whole head to its answer; before that
// (a handshake, a head still coming, an idle wait) it holds no place a request
// needs: on loopback every client, the app included, has the same address, so
// heads that never end must not count against it. A new connection over the
// total takes the place of the one waiting the longest, else it is refused.
class ConnectionTable {
public:
    explicit ConnectionTable(const ConnectionLimits& limits) : limits_(limits) {}

    // The connection's entry, or none when it is refused.
    std::optional<uint64_t> admit(int fd, const std::string& client);
    // The connection's request head is whole: false when its client has its share busy already.
    bool startRequest(uint64_t id);
    // The request was answered: the connection waits for the next.
    void endRequest(uint64_t id);
    // Before its socket closes: the table never touches a closed descriptor.
    void remove(uint64_t id);
    // Shuts every connection's socket down (the service stops).
    void shutdownAll();
    size_t size() const;

private:
    struct Entry {
        int fd = -1;
        std::string client;
        bool busy = false;
        bool evicted = false;
        uint64_t waitingSince = 0;  // order in which connections began to wait
    };

    const ConnectionLimits& limits_;
    mutable std::mutex mutex_;
    std::map<uint64_t, Entry> entries_;
    uint64_t next_ = 0, waitOrder_ = 0;
};

} // namespace svc
