/*
 * Calls the fixed-term product list endpoint of an in-process Service directly, without HTTP, and
 * parses the JSON of its reply. list posts one request. all walks pages 1 to 9 at size 10 and
 * stops at the first empty page, collecting every product of a filter. The tests check paging over
 * 25 products, the counts and value bands of each filter, and that the fixture covers every
 * status, id character and tag the list can show.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

using nlohmann::json;
using Pairs = svc::ServiceRequest::Pairs;

// The stand-in's fixed-term product list, in process.
class ProductsEndpointsTest : public harness::HarvestTest {
protected:
    json list(Pairs params) {
        svc::ServiceRequest r;
        r.method = "POST";
        r.path = "/mapi/tpk/appContract/queryList";
        r.params = std::move(params);
        // Parsing without exceptions turns a malformed body into a discarded value instead of
        // throwing inside the helper.
        return json::parse(service_.handle(r).body, nullptr, false);
    }
    // Every product of a filter, over all its pages.
    json all(Pairs filter) {
        json out = json::array();
        // Nine pages of 10 cover up to 90 products, which is enough for the 25 in the fixture. For
        // example, tzqx=second with 11 products takes pages 1 and 2, and page 3 comes back empty.
        for (int page = 1; page < 10; ++page) {
            Pairs p = filter;
            p.push_back({"pageNum", std::to_string(page)});
            p.push_back({"defaultSize", "10"});
            json reply = list(p);
            EXPECT_EQ(reply["retcode"], 0);
            if (reply["data"]["list"].empty()) break;
            for (auto& item : reply["data"]["list"]) out.push_back(item);
        }
        return out;
    }

    svc::Service service_;
};

TEST_F(ProductsEndpointsTest, PagesOfTenOverTwentyFiveProducts) {
    // With 25 products at size 10, page 1 holds 10, page 3 holds 5 and page 4 holds 0. Page 0,
    // page -2 and an empty size fall back to the first page at size 10. At size 20, page 2 holds
    // the last 5.
    struct Case {
        std::string pageNum, size;
        size_t count;
    } cases[] = {
        {"1", "10", 10}, {"3", "10", 5}, {"4", "10", 0}, {"0", "10", 10},
        {"-2", "", 10},  {"2", "20", 5}, {"1000000", "10", 0},
    };
    for (const auto& c : cases) {
        json reply = list({{"pageNum", c.pageNum}, {"defaultSize", c.size}});
        EXPECT_EQ(reply["retcode"], 0);
        EXPECT_EQ(reply["data"]["list"].size(), c.count) << c.pageNum << " " << c.size;
        // totalpage is 25 divided by the size, rounded up: 3 at size 10, 2 at size 20. It holds
        // even for pages past the end.
        EXPECT_EQ(reply["data"]["totalpage"], c.size == "20" ? 2 : 3) << c.pageNum;
    }
    // No page number, or one past every bound: refused (RequestNumbersTest has the rest).
    for (const char* page : {"x", "9223372036854775807"})
        EXPECT_EQ(list({{"pageNum", page}, {"defaultSize", "10"}})["retcode"], 1) << page;
    std::set<std::string> keys;
    // The key set of one product pins the reply's field names exactly, so any extra field or
    // missing field fails.
    const json first = list({{"pageNum", "1"}})["data"]["list"][0];
    for (auto& [k, v] : first.items()) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"actjb", "contractname", "datapoor", "id", "interadd", "interest", "period",
                                           "schedule", "status", "surplusMoney", "lsbq", "repaymentmethod", "isBuy",
                                           "contracttype"}));
}

TEST_F(ProductsEndpointsTest, FiltersByKindTermAndRateBands) {
    struct Case {
        Pairs filter;
        size_t count;
    } cases[] = {
        {{}, 25},
        {{{"tzqx", "first"}}, 5},
        {{{"tzqx", "second"}}, 11},  // more than a page
        {{{"tzqx", "three"}}, 5},
        {{{"tzqx", "four"}}, 4},
        {{{"nhsy", "first"}}, 5},
        {{{"nhsy", "second"}}, 8},
        {{{"nhsy", "three"}}, 7},
        {{{"nhsy", "four"}}, 5},
        {{{"cplx", "yhbxl"}}, 8},
        {{{"cplx", "yhbxl"}, {"tzqx", "four"}}, 0},
        {{{"cplx", "jryzqy"}, {"tzqx", "second"}, {"nhsy", "second"}}, 2},
        {{{"tzqx", "third"}}, 0},  // an unknown code matches nothing
        {{{"cplx", ""}}, 0},
    };
    // Each filter's products are counted across all pages and then checked one by one against the
    // band their codes select.
    for (const auto& c : cases) {
        json products = all(c.filter);
        EXPECT_EQ(products.size(), c.count) << json(c.filter).dump();
        for (const auto& p : products) {
            for (const auto& [key, code] : c.filter) {
                // period and interest are read for every filter key, so every product must carry
                // both, even when only one band is checked.
                const double period = p["period"].get<double>();
                const double rate = std::stod(p["interest"].get<std::string>());
                if (key == "tzqx" && code == "second") {
                    EXPECT_TRUE(period >= 90 && period < 180) << period;
                }
                if (key == "nhsy" && code == "four") {
                    EXPECT_GE(rate, 10);
                }
                if (key == "cplx") {  // the kind shows in the fixture's names
                    EXPECT_NE(p["contractname"].get<std::string>().find(code == "yhbxl" ? "银保" : "企融"),
                              std::string::npos);
                }
            }
        }
    }
    // A filter that matches nothing reports zero pages, not one empty page.
    EXPECT_EQ(list({{"pageNum", "1"}, {"cplx", "yhbxl"}, {"tzqx", "four"}})["data"]["totalpage"], 0);
}

TEST_F(ProductsEndpointsTest, TheFixtureHoldsEveryCaseTheListShows) {
    json products = all({});
    ASSERT_EQ(products.size(), 25u);
    // The first three products in list order are the ones with status 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(products[i]["status"], 0) << i;
    std::set<int> statuses;
    int opening = 0, newUsers = 0, monthly = 0;
    bool plus = false, slash = false, equals = false, sixCharacterTag = false, noExtra = false, extra = false;
    for (const auto& p : products) {
        statuses.insert(p["status"].get<int>());
        const std::string id = p["id"];
        // The flags record whether any id holds a character that needs escaping in a URL, so
        // clients are exercised on all three.
        plus |= id.find('+') != std::string::npos;
        slash |= id.find('/') != std::string::npos;
        equals |= id.find('=') != std::string::npos;
        sixCharacterTag |= p["actjb"] == "年末加息特惠";
        noExtra |= p["interadd"] == "0.00";
        extra |= p["interadd"] == "1.5";
        monthly += p["repaymentmethod"] == 2;
        newUsers += p["isBuy"] == 1 && p["contracttype"] == 1;
        if (p["status"] == 11) {
            ++opening;
            EXPECT_EQ(p["isBuy"], 0);
            // A day after the request, in local time.
            EXPECT_EQ(p["datapoor"], ext::normalFormat(ext::now() + 86400));
        }
    }
    // Ten distinct statuses must all appear, from -4 to 4 and then 11.
    EXPECT_EQ(statuses, (std::set<int>{-4, -3, -2, -1, 0, 1, 2, 3, 4, 11}));
    EXPECT_EQ(opening, 1);
    EXPECT_EQ(newUsers, 1);
    EXPECT_EQ(monthly, 1);
    EXPECT_TRUE(plus && slash && equals && sixCharacterTag && noExtra && extra);
}

} // namespace
