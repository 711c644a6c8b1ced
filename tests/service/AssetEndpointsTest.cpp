/*
 * Drives the total-asset endpoint in process through Service::handle, with session headers made in
 * the service's own state. It checks that user 20160001 gets a fixed set of nine figures and that
 * two other ids each get the same nine keys, all zero. It also checks the distinct negative
 * retcodes for missing, expired and cookie-less sessions.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// The stand-in's asset summary, in process.
class AssetEndpointsTest : public harness::HarvestTest {
protected:
    static constexpr const char* kPath = "/mapi/fjq/asset/totalAsset";

    json post(Pairs headers) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = kPath;
        r.headers = std::move(headers);
        // Parsing with exceptions off turns an unparsable body into a discarded value instead of
        // throwing, so a bad reply fails the expectations rather than aborting the test.
        return json::parse(service_.handle(r).body, nullptr, false);
    }
    Pairs session(const std::string& userId) {
        svc::Session& s = service_.state().createSession(userId);
        // The Cookie pair comes last; the session test relies on that order when it pops it off.
        return {{"accessToken", s.accessToken}, {"Cookie", "PURSE=" + s.purse}};
    }

    svc::Service service_;
};

TEST_F(AssetEndpointsTest, EachUserGetsTheFiguresOfTheFixtureAndOthersZero) {
    auto harvest = post(session("20160001"));
    EXPECT_EQ(harvest["retcode"], 0);
    EXPECT_EQ(harvest["data"], (json{{"total", 56789.12},   {"total_income", 1234.56}, {"total_transit", 5000},
                                     {"lastincome", 12.34}, {"fund_total", 20000},     {"smv_total", 10000},
                                     {"tpk_total", 21789.12}, {"fjq_total", 3000},     {"fintech_total", 2000}}));
    for (const char* userId : {"20160002", "20169999"}) {
        auto other = post(session(userId));
        EXPECT_EQ(other["retcode"], 0) << userId;
        // ASSERT first, so the zero check below cannot pass vacuously on an empty or short data
        // object.
        ASSERT_EQ(other["data"].size(), 9u) << userId;
        for (const auto& [key, value] : other["data"].items()) EXPECT_EQ(value, 0) << userId << " " << key;
    }
}

TEST_F(AssetEndpointsTest, TheSessionIsCheckedLikeEveryProtectedEndpoint) {
    EXPECT_EQ(post({})["retcode"], -401);
    Pairs stale = session("20160001");
    service_.state().expireAccessTokens("20160001");
    EXPECT_EQ(post(stale)["retcode"], -402);
    Pairs noPurse = session("20160001");
    // Drops the Cookie pair and leaves only accessToken, so the expected code is -403 rather than
    // -401.
    noPurse.pop_back();
    EXPECT_EQ(post(noPurse)["retcode"], -403);
}

} // namespace
