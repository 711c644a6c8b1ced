#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Config.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/HarvestTest.h"

namespace {

using namespace std::chrono_literals;

// A plain HTTP/1.1 server on loopback that keeps each connection for `idle`
// after its last reply and then closes it, as servers do. With `closeUnreadAt`
// = n it closes each connection, unread, as its request n (from 0) arrives:
// what a client meets when a server's idle close crosses the request on the
// wire (the unread bytes turn the close into a reset).
class KeepAliveServer {
public:
    KeepAliveServer(std::chrono::milliseconds idle, int closeUnreadAt = -1) : idle_(idle), closeUnreadAt_(closeUnreadAt) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(listen_, 128) != 0) return;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~KeepAliveServer() {
        {
            std::lock_guard lock(gate_);
            stop_ = true;
        }
        opened_.notify_all();
        ::shutdown(listen_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        ::close(listen_);
        std::lock_guard lock(mutex_);
        for (auto& w : workers_) w.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Replies wait until release(); the requests they answer count as received.
    void hold() {
        std::lock_guard lock(gate_);
        holding_ = true;
    }
    void release() {
        {
            std::lock_guard lock(gate_);
            holding_ = false;
        }
        opened_.notify_all();
    }

    std::atomic<int> connections{0};
    std::atomic<int> received{0};
    std::atomic<int> answered{0};
    std::atomic<int> closedIdle{0};
    std::atomic<int> closedUnread{0};

private:
    void acceptLoop() {
        while (!stop_) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) return;
            ++connections;
            std::lock_guard lock(mutex_);
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Waits for bytes up to the idle time, in slices so that stop is seen. A new
    // connection waits for its first request as long as it takes: the keep-alive
    // runs between requests only, and a busy machine may be slow to send the first.
    bool readable(int fd, bool first) {
        const auto until = std::chrono::steady_clock::now() + idle_;
        while (!stop_ && (first || std::chrono::steady_clock::now() < until)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5) > 0) return true;
        }
        return false;
    }

    void serve(int fd) {
        std::string buffer;
        for (int served = 0;; ++served) {
            if (!readable(fd, served == 0)) {
                // A request that came as the idle time ran out is closed unread:
                // the race the client meets on a reused connection.
                pollfd p{fd, POLLIN, 0};
                ++(::poll(&p, 1, 0) > 0 ? closedUnread : closedIdle);
                break;
            }
            if (served == closeUnreadAt_) {
                ++closedUnread;
                break;
            }
            // More bytes of the request, or the connection is over.
            auto more = [&] {
                char chunk[4096];
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n > 0) buffer.append(chunk, static_cast<size_t>(n));
                return n > 0;
            };
            size_t end;
            bool whole = true;
            while (whole && (end = buffer.find("\r\n\r\n")) == std::string::npos) whole = more();
            size_t length = 0;
            if (auto at = buffer.find("Content-Length: "); at != std::string::npos && at < end)
                length = std::stoul(buffer.substr(at + 16));
            while (whole && buffer.size() < end + 4 + length) whole = more();
            if (!whole) {
                ::close(fd);
                return;
            }
            const std::string body = buffer.substr(end + 4, length);
            buffer.erase(0, end + 4 + length);
            ++received;
            {
                std::unique_lock lock(gate_);
                opened_.wait(lock, [this] { return !holding_ || stop_; });
            }
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n\r\n" + body;
            // Counted before it leaves: the client may read the counters as soon as it has the reply.
            ++answered;
            if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) {
                --answered;
                break;
            }
        }
        ::close(fd);
    }

    std::chrono::milliseconds idle_;
    int closeUnreadAt_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex gate_;
    std::condition_variable opened_;
    bool holding_ = false;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

struct RequestOutcome {
    std::string body;
    std::optional<fnd::Error> error;
    int calls = 0;
};

class ConnectionReuseTest : public harness::HarvestTest {
protected:
    void TearDown() override {
        net::Config::set({});
        harness::HarvestTest::TearDown();
    }

    std::shared_ptr<RequestOutcome> post(const std::string& url, const std::string& body) {
        auto out = std::make_shared<RequestOutcome>();
        net::HTTPClient::shared()->postForm(url, {{"n", body}}, {},
                                            [out](const net::HTTPResponse& r, const auto& e) {
                                                out->body = r.body;
                                                out->error = e;
                                                ++out->calls;
                                            });
        return out;
    }

    bool waitAll(const std::vector<std::shared_ptr<RequestOutcome>>& all) {
        return waitFor([&] {
            for (const auto& o : all)
                if (o->calls == 0) return false;
            return true;
        });
    }
};

TEST_F(ConnectionReuseTest, ARequestTheServerClosedUnreadGoesOnceMoreOnANewConnection) {
    KeepAliveServer server(10s, 1);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto out = post(server.url("/app/collect"), std::to_string(i));
        ASSERT_TRUE(waitAll({out}));
        ASSERT_FALSE(out->error) << out->error->description;
        EXPECT_EQ(out->body, "n=" + std::to_string(i));
    }
    // The second and third requests each met a kept connection closed under
    // them and were answered on a new one: every request reached the server once.
    EXPECT_EQ(server.answered, 3);
    EXPECT_EQ(server.closedUnread, 2);
    EXPECT_EQ(server.connections, 3);
}

TEST_F(ConnectionReuseTest, NewConnectionsAreNeverSentOnTwiceAndOldOnesNeverReused) {
    {
        // A request that fails on a connection of its own is not sent again.
        KeepAliveServer server(10s, 0);
        auto out = post(server.url("/app/collect"), "x");
        ASSERT_TRUE(waitAll({out}));
        ASSERT_TRUE(out->error);
        EXPECT_EQ(out->error->code, fnd::url_error::kNetworkConnectionLost);
        EXPECT_EQ(server.connections, 1);
        EXPECT_EQ(server.closedUnread, 1);
    }
    {
        // With no idle time allowed, no connection is reused at all.
        KeepAliveServer server(10s, 1);
        net::Config config;
        config.reuseIdleSeconds = 0;
        net::Config::set(config);
        for (int i = 0; i < 3; ++i) {
            auto out = post(server.url("/app/collect"), "x");
            ASSERT_TRUE(waitAll({out}));
            EXPECT_FALSE(out->error);
        }
        EXPECT_EQ(server.connections, 3);
        EXPECT_EQ(server.closedUnread, 0);
    }
}

// A burst over the per-host limit: those in line take the connections the first
// ones free, and none of them makes a connection of its own by closing an idle
// one. All are under way, the first ones held at the server, before any is answered.
TEST_F(ConnectionReuseTest, RequestsWaitingInLineReuseTheConnectionsFreedBeforeThem) {
    KeepAliveServer server(3600s);
    net::Config config;
    config.reuseIdleSeconds = 3600;  // the line is the subject here, not the idle limit
    net::Config::set(config);
    server.hold();
    constexpr int kPerHost = static_cast<int>(net::CurlEngine::kConnectionsPerHost);
    constexpr int kRequests = 3 * kPerHost;
    auto engine = net::CurlEngine::acquire();
    const uint64_t handles = engine->handlesMade();
    std::vector<std::shared_ptr<RequestOutcome>> all;
    for (int i = 0; i < kRequests; ++i) all.push_back(post(server.url("/app/collect"), std::to_string(i)));
    // A handle each (none has ended to leave one spare) and the limit's worth at the server.
    ASSERT_TRUE(waitFor([&] {
        return engine->handlesMade() >= handles + kRequests && server.received == kPerHost;
    }));
    EXPECT_EQ(server.connections, kPerHost);
    server.release();
    ASSERT_TRUE(waitAll(all));
    for (int i = 0; i < kRequests; ++i) {
        SCOPED_TRACE(i);
        ASSERT_FALSE(all[i]->error) << all[i]->error->description;
        EXPECT_EQ(all[i]->body, "n=" + std::to_string(i));
    }
    EXPECT_EQ(server.answered, kRequests);
    EXPECT_EQ(server.connections, kPerHost);
    EXPECT_EQ(server.closedUnread, 0);
}

// Bursts of requests with idle gaps on both sides of the server's keep-alive
// (1-10 s against a 5 s keep-alive, scaled down to 10-100 ms against 50 ms,
// the client's reuse limit with them): none is lost, whenever the server's
// idle close falls.
TEST_F(ConnectionReuseTest, SoakOfAThousandRequestsWithIdleGapsLosesNone) {
    KeepAliveServer server(50ms);
    net::Config config;
    config.reuseIdleSeconds = 0.03;
    net::Config::set(config);
    std::mt19937 random(44);
    std::uniform_int_distribution<int> burstSize(1, 20), gapMs(10, 100);
    const auto started = std::chrono::steady_clock::now();
    int sent = 0, failed = 0, gaps = 0;
    while (sent < 1000) {
        // Two requests at a time, as the app's screens send them.
        for (int n = std::min(burstSize(random), 1000 - sent); n > 0; n -= 2) {
            std::vector<std::shared_ptr<RequestOutcome>> pair{post(server.url("/cms/act/appAct"), std::to_string(sent++))};
            if (n > 1 && sent < 1000) pair.push_back(post(server.url("/app/collect"), std::to_string(sent++)));
            ASSERT_TRUE(waitAll(pair));
            for (const auto& o : pair) failed += o->error ? 1 : 0;
        }
        // Idle on purpose: the gap is what lets the server's keep-alive run out.
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        ++gaps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(server.answered, 1000);
    std::cout << "soak: " << sent << " requests in " << gaps << " bursts, " << seconds << " s, "
              << server.connections << " connections, " << server.closedIdle << " closed idle by the server, "
              << server.closedUnread << " closed with a request unread (sent again), " << failed << " lost\n";
}

} // namespace
