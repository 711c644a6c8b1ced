#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"
#include "tests/platform/net/StandInFixture.h"
#include "tests/service/LoopbackSocket.h"

namespace {

using namespace std::string_literals;

// Waits on the sockets are for events; this only ends one that hangs.
constexpr int kSafetyMs = 300000;

constexpr const char* kUnfinishedLogin =
    "POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\nContent-Type: application/x-www-form-urlencoded\r\n";

std::string login() {
    const std::string form = "loginID=harvest&password=" + svc::ServiceState::md5Hex("abc123456");
    return "POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(form.size()) + "\r\n\r\n" + form;
}

constexpr const char* kHello = "GET /zoq/static/test/hello.json HTTP/1.1\r\nHost: stand-in\r\n\r\n";
constexpr const char* kHelloAndClose =
    "GET /zoq/static/test/hello.json HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n\r\n";

// The stand-in's listener under clients that stall, trickle, hoard
// connections or send endless bodies, over real loopback sockets.
class ServiceConnectionsTest : public harness::HarvestTest {
protected:
    void TearDown() override {
        net::Config::set({});
        service_.reset();
        harness::HarvestTest::TearDown();
    }
    // Time limits out of reach unless a test is about one of them.
    void start(svc::ConnectionLimits limits = unhurriedLimits(), bool https = false) {
        svc::Service::Options o;
        o.https = https;
        o.plainHTTP = false;
        o.limits = limits;
        service_ = std::make_unique<svc::Service>(o);
        ASSERT_TRUE(service_->start()) << service_->startError();
    }
    std::unique_ptr<LoopbackSocket> open(const std::string& from = "127.0.0.1") {
        auto s = std::make_unique<LoopbackSocket>(service_->port(), from);
        EXPECT_TRUE(s->connected()) << from;
        return s;
    }
    bool connectionsReach(size_t n) {
        return waitFor([&] { return service_->openConnections() >= n; }, kSafetySeconds);
    }
    // Only against a hang: a loaded machine never makes a wait here take this long.
    static constexpr double kSafetySeconds = kSafetyMs / 1000.0;

    std::unique_ptr<svc::Service> service_;
};

// A connection holds one of its client's places only from its request's whole
// head to the answer: heads that never end keep nobody out, from other
// addresses or from the client's own (on loopback the app shares its address
// with every other local program).
TEST_F(ServiceConnectionsTest, TwoHundredStalledClientsLeaveALoginAnswered) {
    for (const bool ownAddress : {false, true}) {
        SCOPED_TRACE(ownAddress ? "stalled on the client's own address" : "stalled on four other addresses");
        start();
        std::vector<std::unique_ptr<LoopbackSocket>> stalled;
        for (int i = 0; i < 200; ++i) {
            stalled.push_back(open(ownAddress ? "127.0.0.1" : "127.0.0." + std::to_string(2 + i % 4)));
            ASSERT_TRUE(stalled.back()->send(kUnfinishedLogin));
        }
        ASSERT_TRUE(connectionsReach(200)) << service_->openConnections();

        for (int i = 0; i < 8; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            auto client = open();
            ASSERT_TRUE(client->send(login()));
            const std::string reply = client->readToEnd(kSafetyMs);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
            ASSERT_EQ(LoopbackSocket::status(reply), 200) << reply;
            EXPECT_EQ(nlohmann::json::parse(LoopbackSocket::body(reply)).value("retcode", -1), 0);
            if (i == 0) std::fprintf(stderr, "login answered %.1f ms after 200 stalled connections\n", ms);
        }
        EXPECT_GE(service_->openConnections(), 200u) << "the stalled ones are still held, none was dropped for it";
        stalled.clear();
        service_.reset();
    }
}

TEST_F(ServiceConnectionsTest, ARequestThatTricklesInIsAnswered408AndClosed) {
    svc::ConnectionLimits limits = unhurriedLimits();
    limits.requestReadSeconds = 0.5;
    start(limits);
    struct Case {
        const char* what;
        const char* head;
        const char* drip;
    };
    const Case cases[] = {
        {"headers", "POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\n", "X-Drip: 1\r\n"},
        {"body", "POST /app/appLogin HTTP/1.1\r\nHost: stand-in\r\nContent-Length: 100000\r\n\r\n", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = open();
        ASSERT_TRUE(s->send(c.head));
        // Each piece comes well within the time allowed for one read; the whole never
        // does, however slowly the pieces go out. Dripping stops when the answer comes.
        while (!s->readable(50)) ASSERT_TRUE(s->send(c.drip));
        const std::string reply = s->readToEnd(kSafetyMs);
        EXPECT_EQ(LoopbackSocket::status(reply), 408) << reply;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos);
    }
    auto other = open();
    ASSERT_TRUE(other->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(other->readToEnd(kSafetyMs)), 200);
}

TEST_F(ServiceConnectionsTest, IdleConnectionsCloseAfterTheKeepAliveTime) {
    svc::ConnectionLimits limits = unhurriedLimits();
    limits.keepAliveSeconds = 0.3;
    start(limits);
    auto used = open();
    // Both requests in one write: the second is waiting as the first is answered,
    // so the connection stays for it however late this test reads. Both replies
    // come, then the close.
    ASSERT_TRUE(used->send(std::string(kHello) + kHello));
    const std::string replies = used->readToEnd(kSafetyMs);
    size_t answered = 0;
    for (size_t at = replies.find("HTTP/1.1 200 "); at != std::string::npos; at = replies.find("HTTP/1.1 200 ", at + 1))
        ++answered;
    EXPECT_EQ(answered, 2u) << "kept alive between requests: " << replies;
    EXPECT_TRUE(used->closedByPeer(kSafetyMs));
    auto silent = open();
    EXPECT_TRUE(silent->closedByPeer(kSafetyMs)) << "a connection that never asks is closed as well";
    EXPECT_TRUE(waitFor([&] { return service_->openConnections() == 0; }, kSafetySeconds));
}

TEST_F(ServiceConnectionsTest, OneClientHoldsNoMoreThanItsShareAndIdleOnesMakeRoom) {
    svc::ConnectionLimits limits = unhurriedLimits();
    limits.connectionsPerClient = 4;
    limits.maxConnections = 6;
    start(limits);
    // Requests held in their handler keep their connections busy until released.
    service_->state().holdPath("/app/collect");
    std::vector<std::unique_ptr<LoopbackSocket>> busy;
    for (int i = 0; i < 4; ++i) {
        busy.push_back(open("127.0.0.2"));
        ASSERT_TRUE(busy.back()->send("POST /app/collect HTTP/1.1\r\nHost: stand-in\r\nContent-Length: 4\r\n\r\nbusy"));
    }
    ASSERT_TRUE(waitFor([&] { return service_->state().heldCount("/app/collect") == 4; }, kSafetySeconds));
    auto fifth = open("127.0.0.2");
    ASSERT_TRUE(fifth->send(kHelloAndClose));
    const std::string refused = fifth->readToEnd(kSafetyMs);
    EXPECT_EQ(LoopbackSocket::status(refused), 503) << refused;
    EXPECT_TRUE(service_->state().requestLog("/zoq/static/test/hello.json").empty());
    fifth.reset();
    ASSERT_TRUE(waitFor([&] { return service_->openConnections() == 4; }, kSafetySeconds));

    auto first = open("127.0.0.3");
    ASSERT_TRUE(connectionsReach(5));
    auto second = open("127.0.0.3");
    ASSERT_TRUE(connectionsReach(6));
    // The service is full: the connection waiting the longest gives way to a new client.
    auto newcomer = open("127.0.0.4");
    ASSERT_TRUE(newcomer->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(newcomer->readToEnd(kSafetyMs)), 200);
    EXPECT_TRUE(first->closedByPeer(kSafetyMs));
    ASSERT_TRUE(second->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(second->readToEnd(kSafetyMs)), 200) << "the newer idle one was kept";
    service_->state().releasePath("/app/collect");
    for (auto& b : busy) EXPECT_EQ(LoopbackSocket::status(b->readReply(kSafetyMs)), 200);
}

TEST_F(ServiceConnectionsTest, ATLSHandshakeThatNeverEndsIsClosedAndOthersAreServed) {
    start(unhurriedLimits(), true);
    net::Config config;
    config.trustedCAPEM = service_->caCertificatePEM();
    config.reuseIdleSeconds = 3600;  // the client's connection outlives this test's pauses
    net::Config::set(config);
    net::HTTPRequest request;
    request.url = service_->baseURL() + "/zoq/static/test/hello.json";
    auto hello = [&] {
        // A fresh record per request: a failed one ends with no status.
        auto status = std::make_shared<std::optional<long>>();
        net::HTTPClient::shared()->send(request, [status](const net::HTTPResponse& r, const std::optional<fnd::Error>&) {
            *status = r.statusCode;
        });
        return waitFor([status] { return status->has_value(); }, kSafetySeconds) ? **status : 0L;
    };
    // The client's connection comes under unhurried limits and keeps them:
    // only connections accepted after it get the short time.
    ASSERT_EQ(hello(), 200);
    service_->setRequestReadSeconds(0.3);

    auto stalled = open("127.0.0.2");
    ASSERT_TRUE(stalled->send(std::string("\x16\x03\x01", 3)));  // the start of a ClientHello
    EXPECT_TRUE(stalled->closedByPeer(kSafetyMs));
    EXPECT_EQ(hello(), 200);
}

// Over its share a client is answered 503 (over TLS after the handshake), so
// it reads why instead of meeting a broken handshake or a dropped connection.
TEST_F(ServiceConnectionsTest, ATLSConnectionOverTheClientsShareIsAnswered503) {
    svc::ConnectionLimits limits = unhurriedLimits();
    limits.connectionsPerClient = 1;
    start(limits, true);
    auto stalled = open();  // a handshake never ended holds no place
    ASSERT_TRUE(stalled->send(std::string("\x16\x03\x01", 3)));
    ASSERT_TRUE(connectionsReach(1));

    net::Config config;
    config.trustedCAPEM = service_->caCertificatePEM();
    net::Config::set(config);
    using Outcome = std::pair<net::HTTPResponse, std::optional<fnd::Error>>;
    auto send = [&](const std::string& path) {
        net::HTTPRequest request;
        request.url = service_->baseURL() + path;
        request.method = "POST";
        request.body = "x";
        request.timeout = kSafetySeconds;
        auto out = std::make_shared<std::optional<Outcome>>();
        net::HTTPClient::shared()->send(request, [out](const net::HTTPResponse& r, const std::optional<fnd::Error>& e) {
            *out = Outcome{r, e};
        });
        return out;
    };
    // The one place, held busy in its handler.
    service_->state().holdPath("/app/collect");
    auto held = send("/app/collect");
    ASSERT_TRUE(waitFor([&] { return service_->state().heldCount("/app/collect") == 1; }, kSafetySeconds));

    auto over = send("/zoq/static/test/hello.json");
    ASSERT_TRUE(waitFor([over] { return over->has_value(); }, kSafetySeconds));
    ASSERT_FALSE((*over)->second) << (*over)->second->description;
    EXPECT_EQ((*over)->first.statusCode, 503);
    EXPECT_EQ(nlohmann::json::parse((*over)->first.body).value("error", ""), "too many connections");
    EXPECT_TRUE(service_->state().requestLog("/zoq/static/test/hello.json").empty());

    service_->state().releasePath("/app/collect");
    ASSERT_TRUE(waitFor([held] { return held->has_value(); }, kSafetySeconds));
    EXPECT_EQ((*held)->first.statusCode, 200);
}

// Two lengths that differ leave the body's end ambiguous: refused, connection closed.
TEST_F(ServiceConnectionsTest, ConflictingContentLengthsAreAnswered400) {
    start();
    struct Case {
        const char* lengths;
        int status;
    };
    const Case cases[] = {
        {"Content-Length: 5\r\nContent-Length: 40\r\n", 400},
        {"Content-Length: 5, 40\r\n", 400},
        {"Content-Length: 40\r\nContent-Length: 5\r\n", 400},
        {"Content-Length: 5x\r\n", 400},
        {"Content-Length: 5\r\nContent-Length: 5\r\n", 200},
        {"Content-Length: 5, 5\r\n", 200},
        {"Content-Length: 5\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lengths);
        service_->state().clearRequestLog();
        auto s = open();
        ASSERT_TRUE(s->send(std::string("POST /app/collect HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n") +
                            "Content-Type: application/octet-stream\r\n" + c.lengths + "\r\nhello"));
        const std::string reply = s->readToEnd(kSafetyMs);
        EXPECT_EQ(LoopbackSocket::status(reply), c.status) << reply;
        if (c.status == 400) {
            EXPECT_NE(reply.find("Connection: close"), std::string::npos);
            EXPECT_TRUE(service_->state().requestLog("/app/collect").empty()) << "no endpoint saw it";
        }
    }
}

// A request the server library would frame one way and a proxy in front
// another (RFC 9112), or one it would answer with the connection left open:
// refused at once, the connection closed, and what follows on it never read.
TEST_F(ServiceConnectionsTest, AmbiguousFramingIsRefusedAndClosesTheConnection) {
    start();
    const std::string chunkedHello = "5\r\nhello\r\n0\r\n\r\n";
    // A POST to the collector with these fields after Host, then this body.
    auto post = [](const std::string& fields, const std::string& body) {
        return "POST /app/collect HTTP/1.1\r\nHost: stand-in\r\n" + fields + "\r\n" + body;
    };
    auto chunked = [&](const std::string& body) { return post("Transfer-Encoding: chunked\r\n", body); };
    std::string manyFields, bigHead;
    for (int i = 0; i <= 100; ++i) manyFields += "X-Field-" + std::to_string(i) + ": 1\r\n";
    for (int i = 0; i < 5; ++i) bigHead += "X-Big-" + std::to_string(i) + ": " + std::string(7000, 'b') + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        bool nextServed = false;  // the request after it on the connection
    };
    const Case cases[] = {
        {"chunked and a length", post("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", chunkedHello), 400},
        {"a length and chunked", post("Content-Length: 16\r\nTransfer-Encoding: chunked\r\n", chunkedHello), 400},
        {"a final coding other than chunked", post("Transfer-Encoding: gzip\r\n", chunkedHello), 400},
        {"identity", post("Transfer-Encoding: identity\r\n", chunkedHello), 400},
        {"chunked twice", post("Transfer-Encoding: chunked, chunked\r\n", chunkedHello), 400},
        {"a coding before chunked", post("Transfer-Encoding: gzip, chunked\r\n", chunkedHello), 501},
        {"a coding before chunked, in two fields",
         post("Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunkedHello), 501},
        {"an encoded coding", post("Transfer-Encoding: %63hunked\r\n", chunkedHello), 400},
        {"an obs-fold line", post("X-Note: a\r\n  b\r\nTransfer-Encoding: chunked\r\n", chunkedHello), 400},
        {"an obs-fold line with a tab",
         post("X-Note: a\r\n\tTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", chunkedHello), 400},
        {"a bare LF ending a field", post("X-Note: a\nTransfer-Encoding: chunked\r\n", chunkedHello), 400},
        {"a bare LF ending the head", "POST /app/collect HTTP/1.1\r\nHost: stand-in\r\nTransfer-Encoding: chunked\n\r\n" + chunkedHello, 400},
        {"a blank before a field's colon", post("Transfer-Encoding : chunked\r\n", chunkedHello), 400},
        {"a blank before a length's colon", post("Content-Length : 5\r\n", "hello"), 400},
        {"a field line without a colon", post("X-Note\r\n", ""), 400},
        {"a NUL in a field", post("X-Note: a\0b\r\n"s, ""), 400},
        {"a bare CR in a field", post("X-Note: a\rb\r\n", ""), 400},
        {"no Host in HTTP/1.1", "POST /app/collect HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", 400},
        {"Host twice", post("Host: elsewhere\r\n", ""), 400},
        {"a length that overflows", post("Content-Length: 18446744073709551621\r\n", "hello"), 400},
        {"a length above the body limit", post("Content-Length: 16777217\r\n", "hello"), 413},
        {"a bare LF ending a chunk size", chunked("5\nhello\r\n0\r\n\r\n"), 400},
        {"chunk data without its CRLF", chunked("5\r\nhelloXX0\r\n\r\n"), 400},
        {"a negative chunk size", chunked("-5\r\nhello\r\n0\r\n\r\n"), 400},
        {"a chunk size that overflows", chunked("10000000000000005\r\nhello\r\n0\r\n\r\n"), 400},
        {"a chunk size with a prefix", chunked("0x5\r\nhello\r\n0\r\n\r\n"), 400},
        {"trailer fields", chunked("5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n"), 400},
        {"a 9 KiB field line", post("X-Long: " + std::string(9 * 1024, 'l') + "\r\n", ""), 431},
        {"101 fields", post(manyFields, ""), 431},
        {"a head above 32 KiB", post(bigHead, ""), 431},
        {"a 9 KiB target", "GET /m/" + std::string(9 * 1024, 't') + " HTTP/1.1\r\nHost: stand-in\r\n\r\n", 414},
        {"HTTP/9.9", "GET /zoq/static/test/hello.json HTTP/9.9\r\nHost: stand-in\r\n\r\n", 505},
        {"a NUL in the target", "GET /zoq/static/test/\0hello.json HTTP/1.1\r\nHost: stand-in\r\n\r\n"s, 400},
        {"an HTTP/0.9 request line", "GET /zoq/static/test/hello.json\r\n", 400},
        {"an unknown method", "BREW /zoq/static/test/hello.json HTTP/1.1\r\nHost: stand-in\r\n\r\n", 501},
        // The library's own answer before the body, read: the connection ends after it.
        {"a Range the library refuses", post("Range: bytes=x\r\nContent-Length: 5\r\n", "hello"), 416},
        // The library reads no GET's body: the GET is answered, its body never read as a request.
        {"a GET with a body", "GET /zoq/static/test/hello.json HTTP/1.1\r\nHost: stand-in\r\nContent-Length: 5\r\n\r\nhello", 200},
        {"chunked", chunked(chunkedHello), 200, true},
        {"chunked in capitals", post("Transfer-Encoding: Chunked\r\n", chunkedHello), 200, true},
        {"a chunk extension", chunked("5;note=x\r\nhello\r\n0\r\n\r\n"), 200, true},
        {"a length", post("Content-Length: 5\r\n", "hello"), 200, true},
    };
    const std::string smuggled = "GET /m/smuggled.do HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        service_->state().clearRequestLog();
        auto s = open();
        // The request and a second one on the same connection.
        ASSERT_TRUE(s->send(c.request + smuggled));
        // Every refusal comes at once: a wait for the time limits (out of reach here) would end at the safety net.
        const std::string replies = s->readToEnd(kSafetyMs);
        EXPECT_EQ(LoopbackSocket::status(replies), c.status) << replies.substr(0, 300);
        size_t answered = 0;
        for (size_t at = replies.find("HTTP/1.1 "); at != std::string::npos; at = replies.find("HTTP/1.1 ", at + 1))
            ++answered;
        if (c.nextServed) {
            EXPECT_EQ(answered, 2u) << replies;
            ASSERT_EQ(service_->state().requestLog("/app/collect").size(), 1u);
            EXPECT_EQ(service_->state().requestLog("/app/collect")[0].body, "hello");
            EXPECT_EQ(service_->state().requestLog("/m/smuggled.do").size(), 1u);
        } else {
            EXPECT_EQ(answered, 1u) << "the next request on the connection was served: " << replies.substr(0, 600);
            EXPECT_TRUE(service_->state().requestLog("/m/smuggled.do").empty());
        }
        if (c.status >= 400) {
            EXPECT_TRUE(service_->state().requestLog().empty()) << "no endpoint saw either";
            if (c.status != 416) {
                EXPECT_NE(replies.find("Connection: close"), std::string::npos);
            }
        }
    }
}

// With neither a length nor chunks a request has no body, whichever method
// the library would read one for: the next request on the connection is a
// request of its own, answered at once.
TEST_F(ServiceConnectionsTest, ARequestWithNoLengthHasNoBodyWhateverItsMethod) {
    start();
    const std::string next = "GET /m/smuggled.do HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n\r\n";
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        SCOPED_TRACE(method);
        service_->state().clearRequestLog();
        auto s = open();
        ASSERT_TRUE(s->send(std::string(method) + " /mapi/common/refreshToken HTTP/1.1\r\nHost: stand-in\r\n\r\n" + next));
        const std::string replies = s->readToEnd(kSafetyMs);
        EXPECT_NE(LoopbackSocket::status(replies), 408) << replies.substr(0, 300);
        size_t answered = 0;
        for (size_t at = replies.find("HTTP/1.1 "); at != std::string::npos; at = replies.find("HTTP/1.1 ", at + 1))
            ++answered;
        EXPECT_EQ(answered, 2u) << replies.substr(0, 600);
        EXPECT_EQ(service_->state().requestLog("/m/smuggled.do").size(), 1u);
    }
}

// On loopback moving bytes costs nothing and compressing them does: a page
// goes out plain whatever encodings the client takes.
TEST_F(ServiceConnectionsTest, ClientsOnLoopbackAreAnsweredUncompressed) {
    start();
    for (const char* accepted : {"gzip, deflate, br", "br", "gzip"}) {
        SCOPED_TRACE(accepted);
        auto s = open("127.0.0.2");
        ASSERT_TRUE(s->send(std::string("GET /m/act/invite.html HTTP/1.1\r\nHost: stand-in\r\nConnection: close\r\n"
                                        "Accept-Encoding: ") + accepted + "\r\n\r\n"));
        const std::string reply = s->readToEnd(kSafetyMs);
        EXPECT_EQ(LoopbackSocket::status(reply), 200) << reply.substr(0, 300);
        EXPECT_EQ(reply.find("Content-Encoding"), std::string::npos) << reply.substr(0, 300);
        EXPECT_NE(LoopbackSocket::body(reply).find("<html"), std::string::npos);
    }
}

// Sends `total` bytes as a chunked body (1 MiB chunks), stopping early once
// the reply comes; the bytes sent go to `sent`.
std::string chunkedPost(LoopbackSocket& s, size_t total, size_t& sent) {
    sent = 0;
    if (!s.send("POST /app/collect HTTP/1.1\r\nHost: stand-in\r\nTransfer-Encoding: chunked\r\n"
                "Content-Type: application/octet-stream\r\n\r\n"))
        return {};
    const size_t chunk = 1024 * 1024;
    const std::string full(chunk, 'c');
    char size[32];
    while (sent < total && !s.readable(0)) {
        const size_t n = std::min(chunk, total - sent);
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        if (!s.send(size + (n == chunk ? full : std::string(n, 'c')) + "\r\n")) break;
        sent += n;
    }
    if (sent == total) s.send("0\r\n\r\n");
    return s.readReply(kSafetyMs);
}

TEST_F(ServiceConnectionsTest, ChunkedBodiesCountAgainstTheSixteenMebibyteLimit) {
    start();
    const size_t limit = svc::Service::kMaxBodyBytes;
    struct Case {
        size_t bytes;
        int status;
    };
    for (const auto& c : {Case{limit, 200}, Case{limit + 1, 413}}) {
        SCOPED_TRACE(c.bytes);
        auto s = open();
        size_t sent = 0;
        const std::string reply = chunkedPost(*s, c.bytes, sent);
        EXPECT_EQ(LoopbackSocket::status(reply), c.status) << reply.substr(0, 200);
    }
    EXPECT_EQ(service_->state().requestLog("/app/collect").size(), 1u) << "the refused body reached no endpoint";

    // An endless body is cut off near the limit rather than read to its end.
    auto s = open();
    size_t sent = 0;
    const size_t endless = 256u * 1024 * 1024;
    const std::string reply = chunkedPost(*s, endless, sent);
    EXPECT_EQ(LoopbackSocket::status(reply), 413) << reply.substr(0, 200);
    EXPECT_LT(sent, endless);
}

} // namespace
