#include "service/Service.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URLParts.h"
#include "service/ConnectionStream.h"
#include "service/ConnectionTable.h"
#include "service/Envelope.h"
#include "service/TLSIdentity.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

// Refused connections and those that take the place of idle ones need a
// thread for a moment beyond the limit.
constexpr size_t kSpareThreads = 64;
// Room for the request line, the headers and chunk framing beside a body of the limit.
constexpr size_t kRequestHeadroomBytes = 1024 * 1024;
// Requests on one connection before it closes.
constexpr size_t kKeepAliveRequests = 100000;

// The server library's reading and routing of one request, reached without
// an object of a class derived from its server: such a class's type information would name
// the library's, which is data, and the library loads on first use.
struct RequestReader : httplib::Server {
    static bool read(httplib::Server& server, httplib::Stream& stream, bool closeConnection, bool& closed,
                     const std::function<void(httplib::Request&)>& setup) {
        return (server.*&RequestReader::process_request)(stream, closeConnection, closed, setup);
    }
};

ServiceRequest toServiceRequest(const httplib::Request& req) {
    ServiceRequest r;
    r.method = req.method;
    r.path = req.path;
    auto q = req.target.find('?');
    if (q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers) {
        // The server files the peer's addresses among the headers; they were never sent.
        if (k == "REMOTE_ADDR" || k == "REMOTE_PORT" || k == "LOCAL_ADDR" || k == "LOCAL_PORT") continue;
        r.headers.emplace_back(k, v);
    }
    appendFormPairs(r.query, r.params);
    std::string type = req.get_header_value("Content-Type");
    if (type.find("application/x-www-form-urlencoded") != std::string::npos) appendFormPairs(req.body, r.params);
    for (const auto& [name, part] : req.files) {
        if (part.filename.empty() && part.content_type.empty())
            r.params.emplace_back(part.name, part.content);
        else
            r.files.push_back({part.name, part.filename, part.content_type, part.content});
    }
    r.body = req.body;
    r.remoteAddress = req.remote_addr;
    return r;
}

// The server library drops a field sent with an empty value; the request goes
// on with it, as in process: an empty "Origin:" or "Referer:" still marks a
// page's request to the admin hooks.
void keepEmptyFields(httplib::Request& req, const std::vector<std::string>& names) {
    for (const auto& name : names) req.headers.emplace(name, "");
}

// A request with neither Content-Length nor Transfer-Encoding has no body
// (RFC 9112 6.3), as RequestFraming reads it; the server library would read a
// POST's body to the connection's end instead.
void bodyOfNoLengthIsEmpty(httplib::Request& req) {
    const bool libraryReadsBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH" ||
                                  req.method == "DELETE" || req.method == "PRI";
    if (libraryReadsBody && !req.has_header("Content-Length") && !req.has_header("Transfer-Encoding"))
        req.set_header("Content-Length", "0");
}

// What a page costs in encoding on loopback, where the bytes cost nothing to
// move: brotli at the library's quality spends more than serving the whole
// page plain (the pay page: 17.9 ms against 7.6), and gzip saves nothing on
// both ends either (bench/ServiceBench.cpp). A nearby client is answered plain.
void answerPlainNearby(httplib::Request& req, bool nearby) {
    if (nearby) req.headers.erase("Accept-Encoding");
}

// Address reuse for quick restarts, but never SO_REUSEPORT: a second process
// on the same port must fail to bind instead of taking half the connections.
void exclusiveSocketOptions(int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// A listening socket on host:port (0: any free port, `bound` then says which),
// -1 when none can be made. Accepted connections inherit TCP_NODELAY: headers
// and body go out in separate writes.
int listeningSocket(const std::string& host, int port, int& bound) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int sock = -1;
    for (addrinfo* a = found; a && sock < 0; a = a->ai_next) {
        sock = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (sock < 0) continue;
        exclusiveSocketOptions(sock);
        int yes = 1, no = 0;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        if (a->ai_family == AF_INET6) ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        if (::bind(sock, a->ai_addr, a->ai_addrlen) != 0 || ::listen(sock, Service::kListenBacklog) != 0) {
            ::close(sock);
            sock = -1;
        }
    }
    ::freeaddrinfo(found);
    if (sock < 0) return -1;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(sock);
        return -1;
    }
    bound = ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return sock;
}

// Why host:port cannot be bound, found by trying the same bind once more.
std::string bindFailure(const std::string& host, int port) {
    const std::string where = host + " port " + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return "cannot listen on " + where + ": " + ::gai_strerror(rc);
    int error = 0;
    for (addrinfo* a = found; a && error == 0; a = a->ai_next) {
        int sock = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (sock < 0) continue;
        exclusiveSocketOptions(sock);
        if (::bind(sock, a->ai_addr, a->ai_addrlen) != 0) error = errno;
        ::close(sock);
    }
    ::freeaddrinfo(found);
    switch (error) {
    case EADDRINUSE: return "port " + std::to_string(port) + " on " + host + " is already in use";
    case EACCES: return "no permission to listen on " + where;
    case EADDRNOTAVAIL: return host + " is not an address of this machine";
    case 0: return "cannot listen on " + where;
    default: return "cannot listen on " + where + ": " + std::strerror(error);
    }
}

// Every HTML page: its type is what it says (no sniffing a reflected text
// into markup) and only pages of this origin may frame it. A page that set
// stricter ones (the pay pages) keeps them.
void addPageGuards(ServiceReply& reply) {
    if (reply.contentType.rfind("text/html", 0) != 0) return;
    auto has = [&reply](const char* name) {
        return std::any_of(reply.headers.begin(), reply.headers.end(),
                           [name](const auto& h) { return net::HTTPHeaders::sameName(h.first, name); });
    };
    if (!has("X-Content-Type-Options")) reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (!has("Content-Security-Policy")) reply.headers.emplace_back("Content-Security-Policy", "frame-ancestors 'self'");
    if (!has("X-Frame-Options")) reply.headers.emplace_back("X-Frame-Options", "SAMEORIGIN");
}

bool isLoopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "::ffff:127.0.0.1";
}

} // namespace

// One listening socket, the thread that accepts its connections and a thread
// for each connection while it lives (threads start as connections come).
// Each connection is served here rather than by the library's own loop, which
// bounds only each single read: a client sending a header line every few
// seconds, or an endless chunked body, would hold its thread for ever. The
// server library is made at the first request and the TLS context with the
// certificate at the first TLS connection: a stand-in never asked loads neither.
struct Service::Listener {
    Listener(Service& service, bool tls, int fd) : service(service), tls(tls), fd(fd) {}

    ~Listener() {
        stopping = true;
        // Ends the accept; shutting the connections down wakes their waits.
        ::shutdown(fd, SHUT_RDWR);
        service.connections_->shutdownAll();
        if (thread.joinable()) thread.join();
        ::close(fd);
        if (context) SSL_CTX_free(context);
    }

    void acceptConnections() {
        fnd::WorkerPool connections(service.options_.limits.maxConnections + kSpareThreads);
        while (!stopping) {
            const int sock = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (sock >= 0) {
                try {
                    connections.async([this, sock] { serve(sock); });
                } catch (const std::exception&) {  // no thread to be had: this one is dropped
                    ::close(sock);
                }
            } else if (errno == EBADF || errno == EINVAL) {
                break;  // the socket was shut down
            } else if (errno != EINTR && errno != ECONNABORTED) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));  // out of descriptors or memory: again soon
            }
        }
        connections.shutdown();
    }

    httplib::Server& server() {
        std::call_once(serverMade, [this] {
            made = std::make_unique<httplib::Server>();
            made->set_payload_max_length(kMaxBodyBytes);
            made->set_keep_alive_max_count(kKeepAliveRequests);  // what the Keep-Alive field says
            auto handler = [service = &service, via = tls ? Via::HTTPS : Via::PlainHTTP](const httplib::Request& req,
                                                                                          httplib::Response& res) {
                ServiceReply reply = service->handle(toServiceRequest(req), via);
                res.status = reply.status;
                for (const auto& [k, v] : reply.headers) res.headers.emplace(k, v);
                res.set_content(reply.body, reply.contentType.c_str());
            };
            made->Get(".*", handler);
            made->Post(".*", handler);
            made->Put(".*", handler);
            made->Patch(".*", handler);
            made->Delete(".*", handler);
            made->Options(".*", handler);
        });
        return *made;
    }

    // The context with the certificate and key, made once before any
    // connection makes its session from it; null when there is no identity to
    // serve (the next connection tries again).
    SSL_CTX* tlsContext() {
        const auto identity = service.identity_ ? service.identity_->get() : nullptr;
        if (!identity) return nullptr;
        std::lock_guard lock(contextMutex);
        if (context) return context;
        SSL_CTX* made = SSL_CTX_new(TLS_method());
        if (!made) return nullptr;
        SSL_CTX_set_options(made, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
        if (SSL_CTX_set_min_proto_version(made, TLS1_1_VERSION) != 1 ||
            SSL_CTX_use_certificate(made, static_cast<X509*>(identity->certificate())) != 1 ||
            SSL_CTX_use_PrivateKey(made, static_cast<EVP_PKEY*>(identity->privateKey())) != 1) {
            SSL_CTX_free(made);
            return nullptr;
        }
        return context = made;
    }

    void serve(int sock) {
        SSL_CTX* context = tls ? tlsContext() : nullptr;
        if (tls && !context) {
            if (service.identity_ && service.identity_->get() && !contextFailureSaid.exchange(true))
                std::fprintf(stderr, "harvest-service: cannot set up the HTTPS server\n");
            ::close(sock);
            return;
        }
        // The limits as they are when the connection comes, for its whole life.
        ConnectionLimits limits;
        {
            std::lock_guard lock(service.limitsMutex_);
            limits = service.options_.limits;
        }
        ConnectionStream stream(sock, context, limits, kMaxBodyBytes + kRequestHeadroomBytes, kMaxBodyBytes);
        const std::string peer = ConnectionStream::peerAddress(sock);
        ConnectionTable& table = *service.connections_;
        const auto entry = table.admit(sock, peer);
        if (!entry) {
            // Over TLS too the client reads why, rather than meeting a failed handshake.
            if (stream.handshake()) stream.refuse(503, "too many connections");
            return;
        }
        const bool nearby = peer.rfind("127.", 0) == 0 || peer.rfind("::ffff:127.", 0) == 0 || peer == "::1";
        bool ok = !stopping && stream.handshake();
        for (size_t left = kKeepAliveRequests; ok && !stopping && left > 0; --left) {
            if (!stream.waitForRequest(limits.keepAliveSeconds)) break;
            stream.beginRequest();
            bool closed = false, busy = false;
            ok = RequestReader::read(server(), stream, left == 1, closed, [&](httplib::Request& req) {
                // The head is whole (RequestFraming passed it): from here to the answer the request
                // holds one of its client's places.
                busy = table.startRequest(*entry);
                if (!busy) stream.refuse(503, "too many connections");
                if (stream.ended()) req.method.clear();  // routed nowhere: no handler runs, nothing more is read
                keepEmptyFields(req, stream.emptyFields());
                bodyOfNoLengthIsEmpty(req);
                answerPlainNearby(req, nearby);
            });
            if (busy) table.endRequest(*entry);
            if (closed || stream.ended()) break;
            // The library answers some errors before the request is read whole (a bad Range, a
            // multipart body it stops reading) and reads no GET's body; what is left of it is no
            // next request.
            if (!stream.betweenRequests()) {
                stream.endUnread();
                break;
            }
        }
        table.remove(*entry);
        stream.close();
    }

    Service& service;
    const bool tls;
    const int fd;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::once_flag serverMade;
    std::unique_ptr<httplib::Server> made;
    std::mutex contextMutex;
    SSL_CTX* context = nullptr;
    std::atomic<bool> contextFailureSaid{false};
};

Service::Service() : Service(Options{}) {}

Service::Service(Options options)
    : options_(std::move(options)),
      state_(options_.resourceDir.empty() ? defaultResourceDir() : options_.resourceDir),
      identity_(options_.https ? std::make_shared<LazyTLSIdentity>() : nullptr),
      connections_(std::make_unique<ConnectionTable>(options_.limits)) {
    catalogue_ = Catalogue::load(state_.resourceDir());
    registerAllEndpoints(*this);
    ownRoutesDone_ = true;
    state_.setMasksLog(options_.maskLoggedSecrets);
    if (!options_.dataDir.empty() && !state_.openStore(options_.dataDir, storeError_))
        storeError_ = "cannot keep the state in " + options_.dataDir + ": " + storeError_;
}

Service::~Service() { stop(); }

void Service::setRequestReadSeconds(double seconds) {
    std::lock_guard lock(limitsMutex_);
    options_.limits.requestReadSeconds = seconds;
}

std::string Service::defaultResourceDir() { return std::string(HARVEST_SOURCE_DIR) + "/resources/service"; }

bool Service::start() {
    stop();
    startError_.clear();
    if (!storeError_.empty()) {
        startError_ = storeError_;
        return false;
    }
    // A write to a connection the peer closed (a TLS alert, a reply) must fail,
    // not end the process; the server library did this when it was made here.
    std::signal(SIGPIPE, SIG_IGN);
    state_.allowDelays();
    auto open = [this](bool tls, int wanted, int& bound) -> std::unique_ptr<Listener> {
        const int fd = listeningSocket(options_.host, wanted, bound);
        if (fd < 0) {
            startError_ = bindFailure(options_.host, wanted);
            return nullptr;
        }
        auto l = std::make_unique<Listener>(*this, tls, fd);
        l->thread = std::thread([l = l.get()] { l->acceptConnections(); });
        return l;
    };
    port_ = plainPort_ = 0;
    main_ = open(options_.https, options_.port, port_);
    if (main_ && options_.https && options_.plainHTTP) plain_ = open(false, options_.plainPort, plainPort_);
    if (!main_ || (options_.https && options_.plainHTTP && !plain_)) {
        stop();
        port_ = plainPort_ = 0;
        return false;
    }
    return true;
}

void Service::stop() {
    state_.interruptDelays();
    main_.reset();
    plain_.reset();
}

std::string Service::baseURL() const {
    return std::string(options_.https ? "https" : "http") + "://" + options_.host + ":" + std::to_string(port_);
}

std::string Service::plainBaseURL() const {
    if (!plain_) return baseURL();
    return "http://" + options_.host + ":" + std::to_string(plainPort_);
}

size_t Service::openConnections() const { return connections_->size(); }

std::string Service::caCertificatePEM() const { return identity_ ? identity_->certificatePEM() : std::string(); }

std::function<std::string()> Service::caCertificateSource() const {
    return [identity = identity_] { return identity ? identity->certificatePEM() : std::string(); };
}

namespace {

// The captcha host is plain HTTP: it serves the captcha and nothing of the API
// (the push registration, a host of its own that carries no session, may be
// tried there as another origin), nor the admin hooks.
bool servedOverPlainHTTP(const std::string& path, bool ownRoutesDone) {
    return ownRoutesDone || path == "/register/service/create" || path.rfind("/xinge/", 0) == 0;
}

} // namespace

void Service::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(routesMutex_);
    routes_[{method, path}] = {std::move(handler), servedOverPlainHTTP(path, ownRoutesDone_), !ownRoutesDone_};
}

void Service::routePrefix(const std::string& method, const std::string& prefix, Handler handler) {
    std::lock_guard lock(routesMutex_);
    prefixRoutes_.push_back(
        {{method, prefix}, {std::move(handler), servedOverPlainHTTP(prefix, ownRoutesDone_), !ownRoutesDone_}});
}

const Service::Handler* Service::findRoute(const std::string& requested, const std::string& path, bool* plain,
                                           bool* own) const {
    // HEAD is GET without the body (the server drops it).
    const std::string method = requested == "HEAD" ? "GET" : requested;
    std::lock_guard lock(routesMutex_);
    const Route* found = nullptr;
    for (const auto& m : {method, std::string("*")}) {
        auto it = routes_.find({m, path});
        if (!found && it != routes_.end()) found = &it->second;
    }
    for (const auto& [key, route] : prefixRoutes_)
        if (!found && (key.first == method || key.first == "*") && path.rfind(key.second, 0) == 0) found = &route;
    if (plain) *plain = found && found->plain;
    if (own) *own = found && found->own;
    return found ? &found->handler : nullptr;
}

std::string Service::allowedMethods(const std::string& path) const {
    std::set<std::string> methods;
    {
        std::lock_guard lock(routesMutex_);
        for (const auto& [key, handler] : routes_)
            if (key.second == path) methods.insert(key.first);
        for (const auto& [key, handler] : prefixRoutes_)
            if (path.rfind(key.second, 0) == 0) methods.insert(key.first);
    }
    if (methods.count("GET")) methods.insert("HEAD");
    std::string allow;
    for (const auto& m : methods) allow += (allow.empty() ? "" : ", ") + m;
    return allow;
}

ServiceReply Service::handle(const ServiceRequest& request) { return handle(request, Via::InProcess); }

ServiceReply Service::handle(const ServiceRequest& request, Via via) {
    ServiceReply reply = dispatch(request, via);
    std::string error;
    if (!state_.saveChanges(error)) {
        std::fprintf(stderr, "harvest-service: the state was not saved: %s\n", error.c_str());
        return ServiceReply::json({{"error", "state not saved"}, {"path", request.path}}, 500);
    }
    return reply;
}

std::optional<ServiceReply> Service::refuseAdmin(const ServiceRequest& request, Via via) const {
    // Off, or on a listener that is not the HTTPS one: as if there were no hooks.
    if (via != Via::InProcess && (via != Via::HTTPS || !options_.testHooks))
        return ServiceReply::json({{"error", "not found"}, {"path", request.path}}, 404);
    if (!isLoopback(request.remoteAddress) && !request.remoteAddress.empty())
        return ServiceReply::json({{"error", "admin is loopback-only"}}, 403);
    // A page in a browser on this machine reaches loopback too; its requests say where they come
    // from (an empty field too), a page that hides it still says which site asked.
    bool fromAPage = request.hasHeader("Origin") || request.hasHeader("Referer");
    for (const auto& [name, value] : request.headers)
        if (net::HTTPHeaders::sameName(name, "Sec-Fetch-Site") && value != "same-origin" && value != "none")
            fromAPage = true;
    // A change of state takes a field that a page cannot add without a preflight.
    if (via != Via::InProcess && request.method != "GET" && request.method != "HEAD" && !request.hasHeader(kHookHeader))
        fromAPage = true;
    if (fromAPage) return ServiceReply::json({{"error", "admin takes no requests from pages"}}, 403);
    return std::nullopt;
}

ServiceReply Service::dispatch(const ServiceRequest& incoming, Via via) {
    const bool captchaHost = via == Via::PlainHTTP && options_.https;
    if (bool plain = false; captchaHost && (findRoute(incoming.method, incoming.path, &plain), !plain))
        return ServiceReply::json({{"error", "not found"}, {"path", incoming.path}}, 404);
    ServiceRequest request = incoming;
    request.time = state_.now();
    bool admin = request.path.rfind("/__admin/", 0) == 0;
    if (admin) {
        if (auto refused = refuseAdmin(request, via)) return std::move(*refused);
    } else {
        state_.logRequest(request);
        PathHook hook = state_.takeHook(request.path);
        if (hook.delay > 0) state_.waitDelay(hook.delay);
        state_.waitHeld(request.path, hook.hold);
        if (hook.httpStatus)
            return ServiceReply::json({{"status", *hook.httpStatus}, {"path", request.path}}, *hook.httpStatus);
        if (hook.envelopeCode)
            return failReply(request.path, *hook.envelopeCode, hook.message.empty() ? "请求失败" : hook.message);
    }
    bool own = false;
    const Handler* handler = findRoute(request.method, request.path, nullptr, &own);
    if (!handler) {
        const std::string allow = allowedMethods(request.path);
        if (allow.empty()) return ServiceReply::json({{"error", "not found"}, {"path", request.path}}, 404);
        ServiceReply reply = ServiceReply::json(
            {{"error", "method not allowed"}, {"path", request.path}, {"allow", allow}}, 405);
        reply.headers.emplace_back("Allow", allow);
        return reply;
    }
    try {
        catalogue_->ready();  // its files are read here, never under the state's lock a route takes
        ServiceReply reply = (*handler)(request);
        // A test's own routes stand for other sites' pages: they answer as they were told.
        if (own) addPageGuards(reply);
        return reply;
    } catch (const std::exception& e) {
        return ServiceReply::json({{"error", e.what()}}, 500);
    }
}

} // namespace svc
