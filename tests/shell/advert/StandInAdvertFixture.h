#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/HTTPClient.h"
#include "service/endpoints/AdvertBoard.h"
#include "tests/platform/net/StandInFixture.h"

// The client against the stand-in, with its advert board at hand.
class StandInAdvertTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, service().apiBase());
    }

    static std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

    void setAdverts(const std::string& position, const nlohmann::json& list) {
        svc::AdvertBoard::of(service())->setAdverts(position, list);
    }
    std::string staticURL(const std::string& file) const { return url("/zoq/static/advert/" + file); }

    // Requests received on a path.
    size_t received(const std::string& path) { return service().state().requestLog(path).size(); }

    // Runs the main loop until no request of either client is in flight and
    // every completion (and what it started) has run.
    void settleNetwork() {
        auto busy = [] {
            return net::HTTPClient::shared()->operationCount() > 0 ||
                   QVMNetworkClient::sharedClient()->operationQueue()->operationCount() > 0;
        };
        // A finished task reaches the main queue a moment after it stops counting.
        auto pause = [this] { waitFor([] { return false; }, 0.05); };
        for (int round = 0; round < 20; ++round) {
            EXPECT_TRUE(waitFor([&] { return !busy(); }));
            pause();
            runUntilIdle();
            if (busy()) continue;
            pause();
            runUntilIdle();
            if (!busy()) return;
        }
    }
};
