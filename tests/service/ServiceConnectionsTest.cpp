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
#include "tests/service/LoopbackSocket.h"

namespace {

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
    void start(svc::ConnectionLimits limits = {}, bool https = false) {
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
        return waitFor([&] { return service_->openConnections() >= n; });
    }

    std::unique_ptr<svc::Service> service_;
};

TEST_F(ServiceConnectionsTest, TwoHundredStalledClientsLeaveALoginAnswered) {
    start();
    std::vector<std::unique_ptr<LoopbackSocket>> stalled;
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(open("127.0.0." + std::to_string(2 + i % 4)));
        ASSERT_TRUE(stalled.back()->send(kUnfinishedLogin));
    }
    ASSERT_TRUE(connectionsReach(200)) << service_->openConnections();

    const auto begin = std::chrono::steady_clock::now();
    auto client = open();
    ASSERT_TRUE(client->send(login()));
    const std::string reply = client->readToEnd();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(LoopbackSocket::status(reply), 200) << reply;
    EXPECT_EQ(nlohmann::json::parse(LoopbackSocket::body(reply)).value("retcode", -1), 0);
    EXPECT_GE(service_->openConnections(), 200u) << "the stalled ones are still held, none was dropped for it";
    RecordProperty("loginMillisecondsBehind200Stalled", static_cast<int>(ms));
    std::fprintf(stderr, "login answered %.1f ms after 200 stalled connections\n", ms);
}

TEST_F(ServiceConnectionsTest, ARequestThatTricklesInIsAnswered408AndClosed) {
    svc::ConnectionLimits limits;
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
        // Each piece comes well within the time allowed for one read; the whole never does.
        for (int i = 0; i < 400 && !s->readable(50); ++i) ASSERT_TRUE(s->send(c.drip));
        const std::string reply = s->readToEnd();
        EXPECT_EQ(LoopbackSocket::status(reply), 408) << reply;
        EXPECT_NE(reply.find("Connection: close"), std::string::npos);
    }
    auto other = open();
    ASSERT_TRUE(other->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(other->readToEnd()), 200);
}

TEST_F(ServiceConnectionsTest, IdleConnectionsCloseAfterTheKeepAliveTime) {
    svc::ConnectionLimits limits;
    limits.keepAliveSeconds = 0.3;
    start(limits);
    auto used = open();
    ASSERT_TRUE(used->send(kHello));
    EXPECT_EQ(LoopbackSocket::status(used->readReply()), 200);
    ASSERT_TRUE(used->send(kHello));
    EXPECT_EQ(LoopbackSocket::status(used->readReply()), 200) << "kept alive between requests";
    EXPECT_TRUE(used->closedByPeer());
    auto silent = open();
    EXPECT_TRUE(silent->closedByPeer()) << "a connection that never asks is closed as well";
    EXPECT_TRUE(waitFor([&] { return service_->openConnections() == 0; }));
}

TEST_F(ServiceConnectionsTest, OneClientHoldsNoMoreThanItsShareAndIdleOnesMakeRoom) {
    svc::ConnectionLimits limits;
    limits.connectionsPerClient = 4;
    limits.maxConnections = 6;
    limits.keepAliveSeconds = 60;
    limits.requestReadSeconds = 60;
    start(limits);
    std::vector<std::unique_ptr<LoopbackSocket>> busy;
    for (int i = 0; i < 4; ++i) {
        busy.push_back(open("127.0.0.2"));
        ASSERT_TRUE(busy.back()->send(kUnfinishedLogin));
    }
    ASSERT_TRUE(connectionsReach(4));
    auto fifth = open("127.0.0.2");
    const std::string refused = fifth->readToEnd();
    EXPECT_EQ(LoopbackSocket::status(refused), 503) << refused;

    auto first = open("127.0.0.3");
    ASSERT_TRUE(connectionsReach(5));
    auto second = open("127.0.0.3");
    ASSERT_TRUE(connectionsReach(6));
    // The service is full: the connection idle the longest gives way to a new client.
    auto newcomer = open("127.0.0.4");
    ASSERT_TRUE(newcomer->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(newcomer->readToEnd()), 200);
    EXPECT_TRUE(first->closedByPeer());
    ASSERT_TRUE(second->send(kHelloAndClose));
    EXPECT_EQ(LoopbackSocket::status(second->readToEnd()), 200) << "the newer idle one was kept";
}

TEST_F(ServiceConnectionsTest, ATLSHandshakeThatNeverEndsIsClosedAndOthersAreServed) {
    svc::ConnectionLimits limits;
    limits.requestReadSeconds = 0.3;
    start(limits, true);
    auto stalled = open("127.0.0.2");
    ASSERT_TRUE(stalled->send(std::string("\x16\x03\x01", 3)));  // the start of a ClientHello
    EXPECT_TRUE(stalled->closedByPeer());

    net::Config config;
    config.trustedCAPEM = service_->caCertificatePEM();
    net::Config::set(config);
    net::HTTPRequest request;
    request.url = service_->baseURL() + "/zoq/static/test/hello.json";
    auto status = std::make_shared<long>(0);
    net::HTTPClient::shared()->send(request, [status](const net::HTTPResponse& r, const std::optional<fnd::Error>&) {
        *status = r.statusCode;
    });
    ASSERT_TRUE(waitFor([status] { return *status != 0; }));
    EXPECT_EQ(*status, 200);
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
    return s.readReply();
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
