/*
 * Calls the home-screen endpoints through Service::handle and reads each reply as JSON. The tests
 * check the notice lists' paging, order, links and dates against the shared clock, the hot-product
 * payload's shape, and the function-entry config with its served icons. The admin hooks
 * /__admin/notices and /__admin/home swap in a test's data, and the tests check that the endpoints
 * serve it verbatim and come back to the built-in data after a null list or a reset.
 */
#include <ctime>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// The stand-in's home requests, in process.
class HomeEndpointsTest : public harness::HarvestTest {
protected:
    json call(const std::string& method, const std::string& path, Pairs params = {}) {
        svc::ServiceRequest r;
        r.method = method;
        r.path = path;
        r.params = std::move(params);
        // Parses without exceptions, so a body that is not JSON becomes a discarded value instead
        // of aborting the test.
        return json::parse(service_.handle(r).body, nullptr, false);
    }
    std::string origin() const { return service_.baseURL(); }

    svc::Service service_;
};

// There are 12 notices, numbered 1001 to 1012. With pagesize 10, page 1 holds ids 1012 down to
// 1003 and page 2 holds the last two, ending at 1001. The url field is passed through as the data
// gives it: an absolute link on the origin, "#", or no field at all.
TEST_F(HomeEndpointsTest, NoticesComeNewestFirstInPagesWithTheirLinksOnTheOrigin) {
    json first = call("POST", "/cms/notice/historyList", {{"platid", "2"}, {"page", "1"}, {"pagesize", "10"}});
    ASSERT_EQ(first["retcode"], 0);
    const json& list = first["data"]["list"];
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list[0]["id"], 1012);
    EXPECT_EQ(list[0]["url"], origin() + "/m/notice/detail.do?id=1012");
    EXPECT_EQ(list[1]["url"], "#");
    EXPECT_FALSE(list[2].contains("url"));
    // begintime must strictly decrease down the list, which is what "newest first" means here.
    for (size_t i = 1; i < list.size(); ++i) EXPECT_GT(list[i - 1]["begintime"], list[i]["begintime"]);
    json second = call("POST", "/cms/notice/historyList", {{"page", "2"}, {"pagesize", "10"}});
    ASSERT_EQ(second["data"]["list"].size(), 2u);
    EXPECT_EQ(second["data"]["list"][1]["id"], 1001);

    json carousel = call("POST", "/cms/notice/homepageList", {{"platid", "2"}, {"page", "1"}, {"pagesize", "10"}});
    ASSERT_EQ(carousel["data"]["list"].size(), 3u);
    EXPECT_FALSE(carousel["data"]["list"][1].contains("title"));

    // A test's list in place of the fixture, then back.
    call("POST", "/__admin/notices", {{"kind", "carousel"}, {"list", R"([{"id": 9, "title": "新"}])"}});
    // The admin list replaces the carousel and is served exactly as posted.
    EXPECT_EQ(call("POST", "/cms/notice/homepageList")["data"]["list"], json::parse(R"([{"id": 9, "title": "新"}])"));
    // Posting "null" as the list restores the built-in carousel of 3 items.
    call("POST", "/__admin/notices", {{"kind", "carousel"}, {"list", "null"}});
    EXPECT_EQ(call("POST", "/cms/notice/homepageList")["data"]["list"].size(), 3u);
}

TEST_F(HomeEndpointsTest, NoticesAreDatedInTheLastDaysBeforeTheServicesNow) {
    // One day in milliseconds, since begintime and ctime are epoch milliseconds.
    constexpr double kDay = 24 * 3600 * 1000.0;
    double nowMsAfter = fnd::Clock::shared().now() * 1000;
    // Two turns: the second runs after the clock has moved 30 days, so the dates must follow the
    // clock instead of staying fixed.
    for (int turn = 0; turn < 2; ++turn) {
        const double nowMs = nowMsAfter;
        SCOPED_TRACE(turn);
        const json list = call("POST", "/cms/notice/historyList", {{"page", "1"}, {"pagesize", "100"}})["data"]["list"];
        ASSERT_EQ(list.size(), 12u);
        const double newest = list[0]["begintime"].get<double>();
        EXPECT_LT(newest, nowMs);
        // The newest notice lies before now, but by no more than a day plus an hour.
        EXPECT_GT(newest, nowMs - kDay - 3600 * 1000);
        // Their spacing and times of day stay the fixture's.
        EXPECT_EQ(list[0]["begintime"].get<long long>() - list[0]["ctime"].get<long long>(), 3600 * 1000);
        EXPECT_EQ(list[0]["begintime"].get<long long>() - list[1]["begintime"].get<long long>(), 86400000);
        for (const auto& n : list) EXPECT_LE(n["ctime"].get<double>(), nowMs);
        // Its page is dated as the list dates it (the day the client shows).
        const std::time_t begin = list[0]["begintime"].get<long long>() / 1000;
        std::tm tm{};
        localtime_r(&begin, &tm);
        char day[16];
        std::strftime(day, sizeof day, "%Y-%m-%d", &tm);
        svc::ServiceRequest page;
        page.method = "GET";
        page.path = "/m/notice/detail.do";
        page.params = {{"id", list[0]["id"].dump()}};
        const std::string body = service_.handle(page).body;
        EXPECT_NE(body.find(std::string("<p class=\"muted\">") + day + "</p>"), std::string::npos) << day;
        // A month later the notices have moved with the clock.
        runFor(30 * 24 * 3600.0);
        // Reads the clock again after runFor, so the second turn checks against the later now.
        nowMsAfter = fnd::Clock::shared().now() * 1000;
    }
}

TEST_F(HomeEndpointsTest, HotProductsHoldSevenFundsThreeHomeProductsAndTheTwoSummaries) {
    json reply = call("POST", "/mapi/fjq/fund/hotProduct");
    ASSERT_EQ(reply["retcode"], 0);
    const json& data = reply["data"];
    ASSERT_EQ(data["fundlist"].size(), 7u);
    for (const auto& fund : data["fundlist"]) {
        EXPECT_FALSE(fund.value("hottitle", "").empty());
        // Funds carry a hottitle but no producttype field.
        EXPECT_FALSE(fund.contains("producttype"));
    }
    ASSERT_EQ(data["tpklist"].size(), 3u);
    const std::set<std::string> keys = {"actjb",           "contractname", "id",     "interadd",     "interest",
                                        "period",          "schedule",     "status", "surplusMoney", "lsbq",
                                        "repaymentmethod", "url"};
    for (const auto& product : data["tpklist"]) {
        std::set<std::string> got;
        for (const auto& [key, value] : product.items()) got.insert(key);
        // Comparing whole key sets means that any extra or missing field in a home product fails.
        EXPECT_EQ(got, keys);
        EXPECT_EQ(product["url"].get<std::string>().rfind(origin() + "/m/", 0), 0u);
    }
    for (const char* key : {"assetname", "period", "interest", "quota"}) EXPECT_TRUE(data["smvdate"].contains(key));
    for (const char* key : {"contractname", "period", "interestStr", "interestaddStr", "encryptId"})
        EXPECT_TRUE(data["newdate"].contains(key));

    // The admin value replaces the whole data object, and /__admin/home/reset brings back the
    // built-in seven funds.
    call("POST", "/__admin/home", {{"what", "hotProduct"}, {"value", R"({"smvdate": null})"}});
    EXPECT_EQ(call("POST", "/mapi/fjq/fund/hotProduct")["data"], json::parse(R"({"smvdate": null})"));
    call("POST", "/__admin/home/reset");
    EXPECT_EQ(call("POST", "/mapi/fjq/fund/hotProduct")["data"]["fundlist"].size(), 7u);
}

TEST_F(HomeEndpointsTest, TheFunctionEntriesAreAStaticFileWithAddressesOnTheOrigin) {
    json file = call("GET", "/zoq/static/app/config/fn/fn_detail_config.json");
    ASSERT_EQ(file["retcode"], 0);
    ASSERT_EQ(file["data"].size(), 4u);
    const char* kinds[] = {"tpk", "jijin", "zn", "h5"};
    for (size_t i = 0; i < 4; ++i) {
        // The four entries come in a fixed order: tpk, jijin, zn, h5.
        EXPECT_EQ(file["data"][i]["type"], kinds[i]);
        EXPECT_EQ(file["data"][i]["iconUrl"].get<std::string>().rfind(origin() + "/zoq/static/", 0), 0u);
    }
    EXPECT_EQ(file["data"][3]["linkUrl"], origin() + "/m/kestu/index.do");
    // The icons are served.
    svc::ServiceRequest icon;
    icon.method = "GET";
    // Stripping the origin from the absolute icon URL leaves a path under /zoq/static/ that the
    // service serves with 200.
    icon.path = file["data"][0]["iconUrl"].get<std::string>().substr(origin().size());
    EXPECT_EQ(service_.handle(icon).status, 200);
}

} // namespace
