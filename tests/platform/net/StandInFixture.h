#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/URLParts.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"
#include "service/endpoints/TestPages.h"

// The stand-in's time limits beyond any test's reach: a test that is not about
// them never meets one, however loaded the machine.
inline svc::ConnectionLimits unhurriedLimits() {
    svc::ConnectionLimits limits;
    limits.requestReadSeconds = limits.keepAliveSeconds = limits.writeSeconds = 3600;
    return limits;
}

inline svc::Service::Options unhurriedOptions() {
    svc::Service::Options options;
    options.limits = unhurriedLimits();
    options.testHooks = true;
    return options;
}

// A test with the stand-in service on loopback and the client trusting its CA.
class StandInTest : public harness::HarvestTest {
protected:
    struct Outcome {
        net::HTTPResponse response;
        std::optional<fnd::Error> error;
        int calls = 0;
    };

    void SetUp() override {
        harness::HarvestTest::SetUp();
        service_ = std::make_unique<svc::Service>(unhurriedOptions());
        ASSERT_TRUE(service_->start());
        trustService(true);
    }

    void TearDown() override {
        other_.reset();
        service_.reset();
        net::Config::set({});
        harness::HarvestTest::TearDown();
    }

    void trustService(bool trust) {
        net::Config config;
        if (trust) config.trustedCAPEM = service_->caCertificatePEM();
        net::Config::set(config);
    }

    svc::Service& service() { return *service_; }

    // The stand-in answers POSTs to the path in turn, the first reply late:
    // `first` sends the first request, `second` the next once the stand-in
    // holds the first, and the first is answered only after the second, so
    // the older request is the one answered last. Gives the count of requests
    // the path received.
    std::shared_ptr<std::atomic<size_t>> answerInTurn(const std::string& path, std::vector<nlohmann::json> replies,
                                                      const std::function<void()>& first,
                                                      const std::function<void()>& second) {
        struct Turn {
            std::mutex mutex;
            std::condition_variable answered;
            bool secondAnswered = false;
        };
        auto count = std::make_shared<std::atomic<size_t>>(0);
        auto turn = std::make_shared<Turn>();
        service().route("POST", path, [count, turn, replies](const svc::ServiceRequest&) {
            const size_t n = (*count)++;
            if (n == 0) {
                // The safety net only keeps a test whose second request never comes from hanging.
                std::unique_lock lock(turn->mutex);
                turn->answered.wait_for(lock, std::chrono::seconds(60), [&] { return turn->secondAnswered; });
            } else {
                std::lock_guard lock(turn->mutex);
                turn->secondAnswered = true;
                turn->answered.notify_all();
            }
            return svc::ServiceReply::json(replies[std::min(n, replies.size() - 1)]);
        });
        first();
        if (!waitFor([&] { return count->load() > 0; })) {
            ADD_FAILURE() << "the stand-in never received the first request to " << path;
            return count;
        }
        second();
        return count;
    }
    std::string url(const std::string& path) const { return service_->baseURL() + path; }

    // A second stand-in, plain HTTP on another port: another origin, with its own log.
    svc::Service& otherOrigin() {
        if (!other_) {
            svc::Service::Options options = unhurriedOptions();
            options.https = false;
            options.plainHTTP = false;
            other_ = std::make_unique<svc::Service>(options);
            EXPECT_TRUE(other_->start());
            svc::registerTestPageEndpoints(*other_);
        }
        return *other_;
    }
    // A redirect of the stand-in (needs its test routes) to `to`.
    std::string redirectURL(const std::string& to, int status = 302, int hops = 1) const {
        return url("/__test/redirect?status=" + std::to_string(status) + "&hops=" + std::to_string(hops) +
                   "&to=" + net::percentEncode(to));
    }

    // Sends through the shared client and runs the main loop until the completion ran.
    Outcome send(net::HTTPRequest request) {
        auto out = std::make_shared<Outcome>();
        net::HTTPClient::shared()->send(std::move(request),
                                        [out](const net::HTTPResponse& r, const std::optional<fnd::Error>& e) {
                                            out->response = r;
                                            out->error = e;
                                            ++out->calls;
                                        });
        EXPECT_TRUE(waitFor([out] { return out->calls > 0; }));
        return *out;
    }

    Outcome get(const std::string& path) {
        net::HTTPRequest r;
        r.url = url(path);
        return send(std::move(r));
    }

    std::unique_ptr<svc::Service> service_;
    std::unique_ptr<svc::Service> other_;
};
