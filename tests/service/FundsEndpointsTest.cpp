/*
 * Runs the fund list, hot-search and code-search endpoints in process through Service::handle,
 * with form params and no session headers. A table of cases checks how the list filters by
 * fundtype, producttype, risktype and fundCode. It also checks the paging and which rate field the
 * list reports as its default. Further checks cover sorting by a chosen field, that the three
 * default pages together hold nine fund types, and that fund 000012 has canbuy 0.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// The stand-in's fund requests, in process.
class FundsEndpointsTest : public harness::HarvestTest {
protected:
    json post(const std::string& path, Pairs params) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = path;
        r.params = std::move(params);
        // Exceptions off: an unparsable body becomes a discarded value and fails the ASSERT on
        // retcode instead of throwing.
        return json::parse(service_.handle(r).body, nullptr, false);
    }
    json list(Pairs params) { return post("/mapi/fjq/fund/fundList", std::move(params)); }

    svc::Service service_;
};

TEST_F(FundsEndpointsTest, TheListFiltersSortsAndPages) {
    struct Case {
        Pairs params;
        size_t count;
        long long totalpage;
        std::string defaultrate;
    } cases[] = {
        {{}, 20, 3, "thisyearrate"},
        {{{"page", "3"}}, 3, 3, "thisyearrate"},
        {{{"fundtype", "0"}}, 20, 2, "thisyearrate"},
        {{{"fundtype", "0"}, {"page", "2"}}, 5, 2, "thisyearrate"},
        {{{"fundtype", "2"}}, 3, 1, "day7profitrate"},
        {{{"producttype", "2"}}, 2, 1, "day7profitrate"},
        {{{"producttype", "1"}, {"risktype", "H"}}, 20, 2, "thisyearrate"},
        {{{"fundtype", "4"}, {"risktype", "H"}}, 0, 0, "thisyearrate"},
        {{{"fundCode", "000012"}}, 1, 1, "thisyearrate"},
        {{{"page", "9"}}, 0, 3, "thisyearrate"},
    };
    for (const auto& c : cases) {
        json reply = list(c.params);
        ASSERT_EQ(reply["retcode"], 0);
        EXPECT_EQ(reply["data"]["list"].size(), c.count) << reply.dump().substr(0, 200);
        EXPECT_EQ(reply["data"]["totalpage"], c.totalpage);
        EXPECT_EQ(reply["data"]["defaultrate"], c.defaultrate);
    }
    // Highest first by the field asked for.
    const json page = list({{"sortfield", "weekrate1"}})["data"]["list"];
    // Non-increasing by weekrate1 across the first page shows highest-first ordering.
    for (size_t i = 1; i < page.size(); ++i) EXPECT_GE(page[i - 1]["weekrate1"], page[i]["weekrate1"]);
    // The fixture: every type, one closed fund, fees.
    std::set<std::string> types;
    // Pages 1 to 3 cover all 43 funds of the unfiltered list, so every fund type is seen.
    for (int p = 1; p <= 3; ++p) {
        const json reply = list({{"page", std::to_string(p)}});
        for (const auto& f : reply["data"]["list"]) types.insert(f["fundtype"].get<std::string>());
    }
    EXPECT_EQ(types.size(), 9u);
    EXPECT_EQ(list({{"fundCode", "000012"}})["data"]["list"][0]["canbuy"], 0);
}

TEST_F(FundsEndpointsTest, HotAndCodeSearch) {
    json hot = post("/mapi/fjq/fund/hotSearch", {});
    ASSERT_EQ(hot["data"]["list"].size(), 8u);
    EXPECT_EQ(hot["data"]["list"][0]["fundcode"], "000001");

    json hits = post("/mapi/fjq/fund/code", {{"key", "00000"}})["data"]["CodeData"];
    // The key 00000 matches codes 000001 to 000009, returned in code order.
    ASSERT_EQ(hits.size(), 9u);
    EXPECT_EQ(hits[0]["code"], "000001");
    EXPECT_EQ(hits[8]["code"], "000009");
    for (const char* key : {"code", "mrkt", "name", "shrt", "stat", "stid", "type"}) EXPECT_TRUE(hits[0].contains(key));
    // By a part of the name, in code order.
    json byName = post("/mapi/fjq/fund/code", {{"key", "货币"}})["data"]["CodeData"];
    ASSERT_EQ(byName.size(), 3u);
    EXPECT_EQ(byName[0]["code"], "000001");
    EXPECT_TRUE(post("/mapi/fjq/fund/code", {{"key", "zzz"}})["data"]["CodeData"].empty());
    // A search with no key is refused with a nonzero retcode.
    EXPECT_NE(post("/mapi/fjq/fund/code", {})["retcode"], 0);
}

} // namespace
