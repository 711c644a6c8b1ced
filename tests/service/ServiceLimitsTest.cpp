#include <gtest/gtest.h>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/net/HTTPClient.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"
#include "tests/platform/net/StandInFixture.h"

namespace {

// The largest number of waiting connections the kernel keeps for the TCP
// listener on 127.0.0.1:port (what `ss -l` shows as Send-Q); -1 when none.
int listenBacklog(int port) {
    // A netlink socket for socket diagnostics; if it cannot be made, the caller gets -1, as when
    // no listener is found.
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return -1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    // The length covers the header and the request together, since the kernel reads both as one
    // message.
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // NLM_F_DUMP asks for every matching socket, so the reply may span several recv calls and ends
    // with an NLMSG_DONE record.
    message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = 1u << 10; // TCP_LISTEN
    int backlog = -1;
    if (::send(fd, &message, sizeof message, 0) == static_cast<ssize_t>(sizeof message)) {
        // Aligned so the received bytes can be walked as nlmsghdr records.
        alignas(nlmsghdr) char buffer[32768];
        bool done = false;
        while (!done) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // left counts the bytes not yet walked; NLMSG_NEXT shrinks it and NLMSG_OK stops the
            // walk at the end or at a truncated record.
            int left = static_cast<int>(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
                // Only the port is compared, in host order after ntohs; if several IPv4 listeners
                // share it, the last one seen wins. For a listening socket the write-queue field
                // holds the backlog limit.
                if (ntohs(m->id.idiag_sport) == port) backlog = static_cast<int>(m->idiag_wqueue);
            }
        }
    }
    ::close(fd);
    return backlog;
}

// The stand-in as tests and the program run it, over real loopback sockets.
class ServiceLimitsTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        // These options leave the port at 0 and turn off both HTTPS and the extra plain listener.
        service_ = std::make_unique<svc::Service>(plainOnly());
        ASSERT_TRUE(service_->start()) << service_->startError();
    }
    void TearDown() override {
        harness::resetProcessState();
        service_.reset();
        harness::HarvestTest::TearDown();
    }

    static svc::Service::Options plainOnly(int port = 0) {
        svc::Service::Options o = unhurriedOptions();
        o.https = false;
        o.plainHTTP = false;
        o.port = port;
        return o;
    }

    net::HTTPResponse send(const std::string& method, const std::string& path, std::string body = {},
                           const std::string& contentType = "application/octet-stream") {
        net::HTTPRequest r;
        r.method = method;
        r.url = service_->baseURL() + path;
        r.body = std::move(body);
        // Content-Type is set only when there is a body, so bodiless requests go out without that
        // field.
        if (!r.body.empty()) r.headers.set("Content-Type", contentType);
        // The stand-in may take long over a 16 MiB body on a busy machine: the
        // client's time-out is no limit these tests are about.
        r.timeout = kSafetySeconds;
        // Shared so the callback keeps the result alive even if the wait below gives up; the flag
        // tells the wait that the callback ran.
        auto out = std::make_shared<std::pair<net::HTTPResponse, bool>>();
        net::HTTPClient::shared()->send(r, [out](const net::HTTPResponse& resp, const std::optional<fnd::Error>&) {
            out->first = resp;
            out->second = true;
        });
        // On a timeout the test fails here and a default-constructed response is returned.
        EXPECT_TRUE(waitFor([out] { return out->second; }, kSafetySeconds));
        return out->first;
    }

    static constexpr double kSafetySeconds = 600;
    std::unique_ptr<svc::Service> service_;
};

TEST_F(ServiceLimitsTest, BodiesAboveSixteenMebibytesAreRefusedWith413) {
    const size_t limit = svc::Service::kMaxBodyBytes;
    ASSERT_EQ(limit, 16u * 1024 * 1024);
    EXPECT_EQ(send("POST", "/app/collect", std::string(limit + 1, 'x')).statusCode, 413);
    EXPECT_TRUE(service_->state().requestLog("/app/collect").empty()) << "a refused body reaches no endpoint";

    // Exactly the limit is accepted, and it is the only entry logged, since the larger body before
    // it was refused.
    EXPECT_EQ(send("POST", "/app/collect", std::string(limit, 'y')).statusCode, 200);
    const auto log = service_->state().requestLog("/app/collect");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body, std::string(svc::ServiceState::kLoggedBodyBytes, 'y')) << "the log keeps 64 KiB of it";
}

TEST_F(ServiceLimitsTest, AWrongMethodOnAKnownPathIs405) {
    struct Case {
        const char* method;
        const char* path;
        long status;
        const char* allow;
    };
    const Case cases[] = {
        {"GET", "/app/appLogin", 405, "POST"},
        {"PUT", "/app/appLogin", 405, "POST"},
        {"DELETE", "/mapi/common/refreshToken", 405, "POST"},
        {"PATCH", "/app/appLogin", 405, "POST"},
        {"OPTIONS", "/app/appLogin", 405, "POST"},
        {"POST", "/zoq/static/test/hello.json", 405, "GET, HEAD"}, // a prefix route
        {"HEAD", "/zoq/static/test/hello.json", 200, ""},
        {"PUT", "/m/demo/index.do", 200, ""}, // routed for every method
        {"PUT", "/__admin/reset", 404, ""},   // the hooks are served over HTTPS only
        {"GET", "/app/noSuchEndpoint", 404, ""},
        {"POST", "/zoq/elsewhere", 404, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        // These four methods carry the form body a=1 and the others none; Allow must be empty
        // whenever the answer is not 405.
        const bool hasBody = std::string(c.method) == "PUT" || std::string(c.method) == "PATCH" ||
                             std::string(c.method) == "POST" || std::string(c.method) == "DELETE";
        const auto reply = send(c.method, c.path, hasBody ? "a=1" : "", "application/x-www-form-urlencoded");
        EXPECT_EQ(reply.statusCode, c.status);
        EXPECT_EQ(reply.headers.value("Allow"), c.allow);
    }
}

TEST_F(ServiceLimitsTest, ThePortIsExclusiveAndTheBacklogIs128) {
    EXPECT_EQ(listenBacklog(service_->port()), svc::Service::kListenBacklog);
    ASSERT_EQ(svc::Service::kListenBacklog, 128);

    // A second service on the same port must fail with this exact message instead of sharing the
    // port.
    svc::Service second(plainOnly(service_->port()));
    EXPECT_FALSE(second.start());
    EXPECT_EQ(second.startError(),
              "port " + std::to_string(service_->port()) + " on 127.0.0.1 is already in use");

    // The plain listener beside HTTPS is just as exclusive, and a failed start leaves nothing bound.
    svc::Service::Options both;
    // Default options otherwise; only the plain listener's port is made to clash.
    both.plainPort = service_->port();
    svc::Service third(both);
    EXPECT_FALSE(third.start());
    EXPECT_NE(third.startError().find("already in use"), std::string::npos) << third.startError();
    EXPECT_EQ(third.port(), 0);

    // The first one still answers every request.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(send("GET", "/zoq/static/test/hello.json").statusCode, 200);
}

// The log is a window on the latest requests: fixed length, bodies cut.
TEST_F(ServiceLimitsTest, TheRequestLogKeepsTheLatestThousandWithBodiesCut) {
    auto& state = service_->state();
    const size_t cut = svc::ServiceState::kLoggedBodyBytes;
    uint64_t mark = 0;
    svc::ServiceRequest big;
    big.method = "POST";
    big.path = "/big";
    big.body = std::string(cut + 10, 'b');
    big.files.push_back({"file", "a.png", "image/png", std::string(3 * cut, 'f')});
    // The expected values fit one budget that counts names with values: 5 + (cut − 20) for first,
    // then 6 for second's name, leaves 9 bytes of its value, and third is dropped.
    big.params = {{"first", std::string(cut - 20, 'p')}, {"second", "0123456789abcdef"}, {"third", "c"}};
    state.logRequest(big);
    // requestsSince moves mark past what it returns, as the empty result further down shows.
    auto entry = state.requestsSince(mark).at(0);
    EXPECT_EQ(entry.body.size(), cut);
    EXPECT_EQ(entry.files.at(0).content.size(), cut);
    ASSERT_EQ(entry.params.size(), 2u) << "parameters share one 64 KiB budget";
    EXPECT_EQ(entry.params[1], std::make_pair(std::string("second"), std::string("012345678")));

    // With the big entry this makes 1006 logged requests against a capacity of 1000, so the six
    // oldest fall out: the big one and /n/0 to /n/4.
    for (int i = 0; i < 1005; ++i) {
        svc::ServiceRequest r;
        r.path = "/n/" + std::to_string(i);
        state.logRequest(r);
    }
    const auto log = state.requestLog();
    ASSERT_EQ(log.size(), svc::ServiceState::kRequestLogCapacity);
    EXPECT_EQ(log.front().path, "/n/5");
    EXPECT_EQ(log.back().path, "/n/1004");

    // A mark taken before the log rotated still finds only what is newer.
    const auto since = state.requestsSince(mark);
    // The mark lies before all 1005 newer entries, but only 1000 survive, so every survivor is
    // returned.
    ASSERT_EQ(since.size(), 1000u);
    EXPECT_EQ(since.front().path, "/n/5");
    EXPECT_TRUE(state.requestsSince(mark).empty());
    svc::ServiceRequest last;
    last.path = "/last";
    state.logRequest(last);
    // The first /last is logged and then cleared, so only the copy logged after the clear comes
    // back.
    state.clearRequestLog();
    state.logRequest(last);
    const auto after = state.requestsSince(mark);
    ASSERT_EQ(after.size(), 1u) << "what was cleared is gone";
    EXPECT_EQ(after[0].path, "/last");
}

} // namespace
