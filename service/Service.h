#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "service/ConnectionTable.h"
#include "service/ServiceRequest.h"
#include "service/ServiceState.h"

namespace svc {

class LazyTLSIdentity;
class Catalogue;

// The stand-in for the service's hosts. One origin serves all four roles (API,
// static content under "/zoq", push registration, captcha); each role's base is
// a separate client setting. HTTPS with a certificate made at start, plus an
// optional plain-HTTP listener (the captcha host is plain HTTP).
class Service {
public:
    struct Options {
        bool https = true;
        bool plainHTTP = true;     // a second, plain listener
        int port = 0;              // 0: any free port
        int plainPort = 0;
        std::string host = "127.0.0.1";
        std::string resourceDir;   // default: the source tree's resources/service
        ConnectionLimits limits;
        // Where the state is kept across runs (users, cards, passwords,
        // sessions, codes); empty: in memory only.
        std::string dataDir;
        // The request log keeps secrets masked (as it always shows them over HTTP).
        bool maskLoggedSecrets = false;
        // The admin hooks ("/__admin/") over HTTP: a test's tool, served only
        // when this is set, on the HTTPS listener, to loopback requests that
        // carry no Origin or Referer (a browser sends one on a cross-site post)
        // and no "Sec-Fetch-Site" but "same-origin" or "none"; a hook that
        // changes state takes POST with kHookHeader. In process (`handle()`,
        // `state()`) they are always there.
        bool testHooks = false;
    };
    using Handler = std::function<ServiceReply(const ServiceRequest&)>;

    Service();
    explicit Service(Options options);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Limits of the listeners: a bigger request body, chunked or not, is
    // refused with 413. Time and connection limits are in Options::limits.
    static constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
    static constexpr int kListenBacklog = 128;
    // The field a test's POST to a hook carries: a page cannot send it without
    // a preflight, which this server never grants.
    static constexpr const char* kHookHeader = "X-Harvest-Hook";

    // Binds and starts accepting; false when a port cannot be bound (another
    // process listening there included: ports are never shared), with the
    // reason in startError().
    bool start();
    void stop();
    const std::string& startError() const { return startError_; }

    int port() const { return port_; }
    int plainPort() const { return plainPort_; }
    // "https://127.0.0.1:PORT" (or http when https is off).
    std::string baseURL() const;
    // The plain listener's origin, else baseURL().
    std::string plainBaseURL() const;
    std::string apiBase() const { return baseURL(); }
    std::string staticBase() const { return baseURL() + "/zoq"; }
    std::string pushBase() const { return baseURL(); }
    std::string captchaBase() const { return plainBaseURL(); }
    // Empty when serving plain HTTP only. Asking makes the TLS identity if no
    // connection has yet.
    std::string caCertificatePEM() const;
    // The same text, made when the returned function is first called; it
    // stays callable after the service has gone ("" when plain HTTP only).
    std::function<std::string()> caCertificateSource() const;

    ServiceState& state() { return state_; }

    const std::shared_ptr<const Catalogue>& catalogue() const { return catalogue_; }
    // The time to read a request (and a TLS handshake) for connections
    // accepted from now on; those already open keep theirs.
    void setRequestReadSeconds(double seconds);
    // Connections of both listeners, from accept to close.
    size_t openConnections() const;

    // Endpoint registration: an exact path, or every path under a prefix.
    // Method "*" takes any method. The plain listener next to HTTPS serves
    // only the captcha, the push registration, the admin hooks and routes
    // added after construction (a test's own pages); the API's own families
    // answer 404 there.
    void route(const std::string& method, const std::string& path, Handler handler);
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);

    // Runs one request through the hooks, the log and the routes. A known
    // path asked with a method it does not take answers 405 with "Allow".
    // The state's changes are saved before the reply is made (500 when they cannot be).
    ServiceReply handle(const ServiceRequest& request);

    static std::string defaultResourceDir();

private:
    struct Listener;
    // Where a request came from: in process, or one of the listeners.
    enum class Via { InProcess, HTTPS, PlainHTTP };
    ServiceReply handle(const ServiceRequest& request, Via via);
    ServiceReply dispatch(const ServiceRequest& request, Via via);
    // Why an admin request is refused (a reply), or none when it is served.
    std::optional<ServiceReply> refuseAdmin(const ServiceRequest& request, Via via) const;
    // `plain`: whether the route may be served by the captcha host.
    // `own`: one of the stand-in's own routes, not one a test added.
    const Handler* findRoute(const std::string& method, const std::string& path, bool* plain = nullptr,
                             bool* own = nullptr) const;
    // The methods routed for a path, sorted ("" when the path is unknown).
    std::string allowedMethods(const std::string& path) const;

    Options options_;
    ServiceState state_;
    // Null when serving plain HTTP only.
    std::shared_ptr<LazyTLSIdentity> identity_;
    // What the pages show and sell, shared by the routes: read at the first
    // request, before any route takes the state's lock.
    std::shared_ptr<const Catalogue> catalogue_;
    std::unique_ptr<ConnectionTable> connections_;
    std::unique_ptr<Listener> main_, plain_;
    int port_ = 0, plainPort_ = 0;
    std::string startError_, storeError_;
    mutable std::mutex routesMutex_;
    // Over options_.limits.requestReadSeconds, which changes after start.
    mutable std::mutex limitsMutex_;
    struct Route {
        Handler handler;
        bool plain = false;
        bool own = false;
    };
    bool ownRoutesDone_ = false;
    std::map<std::pair<std::string, std::string>, Route> routes_;
    std::vector<std::pair<std::pair<std::string, std::string>, Route>> prefixRoutes_;
};

} // namespace svc
