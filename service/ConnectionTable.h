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
    size_t connectionsPerClient = 64;
    size_t maxConnections = 512;
};

// The open connections of the service's listeners, by client address. A new
// connection over a limit takes the place of an idle one (waiting between
// requests), else it is refused; so a client that holds its connections busy
// never keeps another one out.
class ConnectionTable {
public:
    explicit ConnectionTable(const ConnectionLimits& limits) : limits_(limits) {}

    // The connection's entry, or none when it is refused.
    std::optional<uint64_t> admit(int fd, const std::string& client);
    void setIdle(uint64_t id, bool idle);
    // Before its socket closes: the table never touches a closed descriptor.
    void remove(uint64_t id);
    // Shuts every connection's socket down (the service stops).
    void shutdownAll();
    size_t size() const;

private:
    struct Entry {
        int fd = -1;
        std::string client;
        bool idle = false;
        bool evicted = false;
        uint64_t idleSince = 0;  // order in which connections went idle
    };
    // Ends the connection idle the longest (of the client, or of anyone).
    bool evictIdle(const std::string* client);

    const ConnectionLimits& limits_;
    mutable std::mutex mutex_;
    std::map<uint64_t, Entry> entries_;
    uint64_t next_ = 0, idleOrder_ = 0;
};

} // namespace svc
