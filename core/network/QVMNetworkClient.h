#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMSONRequestSerializer.h"
#include "core/network/QVMSONResponseSerializer.h"
#include "platform/foundation/Error.h"
#include "platform/net/HTTPClient.h"

// The completion of every request: (reply, error), on the main queue. The
// reply is an object, an array, a string, or null for nothing.
using QVMResponseBlock = std::function<void(const nlohmann::json& reply, const std::optional<fnd::Error>& error)>;

// The one HTTP client of the API and the static files. Every reply goes
// through the envelope rule: code 0 passes the reply on, -402 refreshes the
// access token and -403 the purse values through "/app/appLogin" and sends
// the request again (three refreshes per URL in a row), any other code
// becomes an error. Refreshes are single-flight per kind, and one login
// request runs at a time: a request that meets -402 or -403 while that
// refresh runs waits for it and is sent again with its result, and one built
// before the latest refresh is simply sent again. The refresh request itself
// never goes through the -402/-403 rule. Every request is answered once.
// Requests may be started from any thread; records, refreshes, re-sends and
// callbacks stay on the main queue.
// Each API request carries the user's session generation of when it was sent:
// a reply that arrives after a login or logout changed it reaches the caller
// as a cancellation (no reply), and a refresh of that kind stores nothing.
// Static files (GET) and the analytics upload belong to no session.
class QVMNetworkClient : public std::enable_shared_from_this<QVMNetworkClient> {
public:
    using Params = nlohmann::json;
    using BodyBlock = QVMSONRequestSerializer::BodyBlock;
    using Task = std::shared_ptr<net::HTTPTask>;
    using RetryBlock = std::function<void()>;

    struct RetryRecord {
        long remainCount = 0;
        long originCount = 0;
    };
    using RecordDict = std::map<std::string, RetryRecord>;
    enum class RefreshKind { AccessToken, Cookie };

    static constexpr const char* kResponseErrorDomain = "com.qvm.QVMHarvest.responseErrorDomain";
    static constexpr long kNoResultCode = -1000;
    static constexpr long kAccessTokenExpired = -402;
    static constexpr long kCookieExpired = -403;
    // The service no longer knows the session: a refresh or a request
    // refused so ends the login, as nothing the client holds can renew it.
    static constexpr long kSessionRefused = -401;
    static constexpr const char* kLoginPath = "/app/appLogin";

    static std::shared_ptr<QVMNetworkClient> sharedClient();
    QVMNetworkClient();
    virtual ~QVMNetworkClient();
    QVMNetworkClient(const QVMNetworkClient&) = delete;
    QVMNetworkClient& operator=(const QVMNetworkClient&) = delete;

    // Parameters go into the query (static JSON files).
    Task GET(const std::string& url, const Params& params, QVMResponseBlock block);
    // Parameters go form-encoded into the body (every handler).
    Task POST(const std::string& url, const Params& params, QVMResponseBlock block);
    // Multipart: the parameters as text parts, then what the body block appends.
    Task POST(const std::string& url, const Params& params, BodyBlock constructingBody, QVMResponseBlock block);
    // The analytics upload: a POST whose body is the raw line (upload mode of that one request).
    Task uploadDot(const std::string& url, const std::string& contentStr, QVMResponseBlock block);

    // POST "/app/appLogin" for a new access token / new purse values; a call
    // while that refresh runs joins it and gets its (reply, error).
    static void refreshTokenWithBlock(QVMResponseBlock block);
    static void refreshCookieWithBlock(QVMResponseBlock block);
    // Callbacks waiting for the refresh of that kind (main queue).
    size_t waitingForRefresh(RefreshKind kind) const;

    // The envelope rule for a reply of the request first built for `taskURL`.
    // True when it started or joined a refresh, or met a spent budget.
    bool parseCompleteData(const nlohmann::json& reply, const std::string& taskURL, const QVMResponseBlock& block,
                           const RetryBlock& retryBlock);

    // Retry records (main queue only), keyed by the MD5 of the request's URL
    // ("cookie" + URL for the cookie records).
    long remainCountForTask(const std::string& taskURL);
    long cacheTaskBlock(long count, const std::string& taskURL);
    void clearCacheTask(const std::string& taskURL);
    long remainCookieCountForTask(const std::string& taskURL);
    long cacheCookieTaskBlock(long count, const std::string& taskURL);
    void clearCookieCacheTask(const std::string& taskURL);
    RecordDict accessTokenTaskDict() const { return accessTokenTaskDict_; }
    RecordDict cookieTaskDict() const { return cookieTaskDict_; }
    static std::string accessTokenKey(const std::string& taskURL);
    static std::string cookieKey(const std::string& taskURL);

    long accessTokenRetryCount() const { return accessTokenRetryCount_; }
    long cookieRetyCount() const { return cookieRetyCount_; }

    // Header fields set on every request as it is made (after serialization).
    std::optional<net::HTTPHeaders> appendHeaders() const;
    void setAppendHeaders(const std::optional<net::HTTPHeaders>& headers);

    QVMSONRequestSerializer& requestSerializer() { return requestSerializer_; }
    QVMSONResponseSerializer& responseSerializer() { return responseSerializer_; }
    // The operation queue: the login screen cancels it as a whole when closed.
    std::shared_ptr<net::HTTPClient> operationQueue() const;

    static bool isHtmlResponse(const net::HTTPResponse& response);

    // Logs of POST requests; the values of secret keys never reach them.
    void logWithSuccessResponse(const nlohmann::json& reply, const std::string& url, const Params& params) const;
    void logWithFailError(const fnd::Error& error, const std::string& url, const Params& params) const;
    virtual void markTaskSuccessLog(const Task& task, const nlohmann::json& responseData) const;
    virtual void markTaskErrorLog(const Task& task, const fnd::Error& error) const;

private:
    enum class Kind { Get, Post, Multipart, Upload };
    struct Call;
    // How many refreshes of each kind had ended well when a request was built.
    struct Generations {
        uint64_t accessToken = 0;
        uint64_t cookie = 0;
    };
    // The refresh of one kind: asked for, sent, and who waits for it.
    struct Flight {
        bool running = false;
        bool sent = false;
        std::vector<QVMResponseBlock> waiters;
    };

    // The call as sent: the session generation and the cause of now.
    static std::shared_ptr<const Call> makeCall(Call call);
    Task start(std::shared_ptr<const Call> call);
    void finished(const std::shared_ptr<const Call>& call, const std::string& taskURL, const Generations& built,
                  const Task& task, const net::HTTPResponse& response,
                  const std::optional<fnd::Error>& transportError);
    bool parseCompleteData(const nlohmann::json& reply, const std::string& taskURL, const QVMResponseBlock& block,
                           const RetryBlock& retryBlock, const std::optional<Generations>& built);
    bool refreshCase(RefreshKind kind, const std::string& taskURL, const QVMResponseBlock& block,
                     const RetryBlock& retryBlock, const std::optional<Generations>& built);
    long remainCount(RecordDict& dict, const std::string& key, long budget);
    long cacheCount(RecordDict& dict, const std::string& key, long count);

    // Refreshes live in the shared client, whichever client met the code.
    Generations generations() const;
    Flight& flight(RefreshKind kind) { return kind == RefreshKind::AccessToken ? tokenFlight_ : cookieFlight_; }
    void joinRefresh(RefreshKind kind, QVMResponseBlock block);
    // Sends the refresh that is due, unless a login request is out already.
    void sendDueRefresh();
    void landRefresh(RefreshKind kind, const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    // Logs the user out once the service has refused the session.
    static void endRefusedSession(const char* learnedBy);

    const long accessTokenRetryCount_ = 3;
    const long cookieRetyCount_ = 3;
    RecordDict accessTokenTaskDict_;
    RecordDict cookieTaskDict_;
    QVMSONRequestSerializer requestSerializer_;
    QVMSONResponseSerializer responseSerializer_;
    mutable std::mutex mutex_;
    std::optional<net::HTTPHeaders> appendHeaders_;
    mutable std::shared_ptr<net::HTTPClient> http_;
    Flight tokenFlight_;
    Flight cookieFlight_;
    // Read by requests built on workers; bumped on the main queue.
    std::atomic<uint64_t> tokenGeneration_{0};
    std::atomic<uint64_t> cookieGeneration_{0};
};
