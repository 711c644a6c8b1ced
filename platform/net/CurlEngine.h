#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"

namespace net {

class CookieStore;

// One transfer as the HTTP thread runs it; everything is captured when the
// request starts, so the thread reads no shared state but the cookie store.
struct TransferSpec {
    HTTPRequest request;
    std::string cookieHeader;               // stored cookies to send, "" for none
    std::shared_ptr<CookieStore> cookies;   // where reply cookies go; null when not handled
    std::string trustedCA;                  // extra CA PEM, "" for none
    uint64_t configGeneration = 0;
    double timeout = 20.0;
    double reuseIdleSeconds = 4.0;          // see Config::reuseIdleSeconds
    std::string bodyFile;                   // write the body here instead of memory
    // A scoped request has met a hop its scope refuses: the scoped fields (and,
    // with "Cookie" scoped, stored cookies) stay off this hop and every later one.
    bool leftScope = false;
    // Called once on the HTTP thread unless the transfer is cancelled first.
    std::function<void(HTTPResponse&&, std::optional<fnd::Error>&&)> done;
};

// libcurl's multi interface on its own thread. Shared by every client alive;
// the thread stops when the last client lets go.
class CurlEngine {
public:
    // Connections open at a time to one host (scheme, name and port), as browsers keep.
    static constexpr long kConnectionsPerHost = 6;

    static std::shared_ptr<CurlEngine> acquire();
    ~CurlEngine();
    CurlEngine(const CurlEngine&) = delete;
    CurlEngine& operator=(const CurlEngine&) = delete;

    uint64_t submit(TransferSpec spec);
    // Drops the transfer without calling `done`.
    void cancel(uint64_t id);

    // Readies a hop (the first, or one a redirect leads to): applies the request's
    // scope to its URL and picks the stored cookies to send.
    static void prepareHop(TransferSpec& spec);

    // Once per process, on first use (libcurl's set-up is thread-safe).
    static void globalInit();

    // Easy handles made so far: a transfer that ends well leaves its handle,
    // reset, to a later one of the same trust configuration.
    uint64_t handlesMade() const { return handlesMade_.load(); }

private:
    CurlEngine();
    struct Transfer;
    void run();
    void start(std::unique_ptr<Transfer> t);
    void finish(Transfer* t, int curlCode);
    // For a scoped request: starts the hop a redirect reply points to, or ends
    // the transfer when the redirect cannot be followed. False when the reply is
    // no redirect to follow.
    bool followRedirect(Transfer* t, int curlCode);
    // Starts the transfer once more on a new connection when it failed on a
    // reused one before any reply came. False when it is not sent again.
    bool retryOnFreshConnection(Transfer* t, int curlCode);
    // `reuse`: the transfer ended through libcurl and its handle may serve another.
    void remove(uint64_t id, bool reuse = false);
    // A handle for a transfer of `generation`: a spare one when it has one.
    void* takeHandle(uint64_t generation);
    void dropSpareHandles();
    // libcurl's global set-up, the multi and the session share, on the HTTP thread.
    void setUp();

    std::mutex mutex_;
    std::vector<std::pair<uint64_t, TransferSpec>> incoming_;
    std::vector<uint64_t> cancels_;
    bool stop_ = false;
    uint64_t nextId_ = 1;
    uint64_t multiGeneration_ = 0;

    // CURLM*, used on the HTTP thread only but for its wakeup; null (under
    // mutex_) until the thread has made it.
    void* multi_ = nullptr;
    void* sessions_ = nullptr;  // CURLSH* of TLS sessions, the same
    std::map<uint64_t, std::unique_ptr<Transfer>> active_;
    // Reset handles of ended transfers of the current configuration, the same.
    std::vector<void*> spareHandles_;
    std::atomic<uint64_t> handlesMade_{0};
    // When a transfer to each origin ("scheme://host:port") last ended: after a
    // longer idle time than a request allows, every kept connection is too old.
    std::map<std::string, std::chrono::steady_clock::time_point> lastDone_;
    std::thread thread_;
};

} // namespace net
