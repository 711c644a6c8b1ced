/*
 * Checks how the home product models read JSON replies. Each model's key map must list exactly the
 * reply keys it reads, in a fixed order. fromJSON and arrayFromJSON convert loosely: numbers
 * become text where text is expected, numeric text becomes numbers, and missing or unusable values
 * leave the defaults. Keys outside the map, such as resultCode, are never read. One shared product
 * element feeds both the list model and the home variant, to show the fields the home variant
 * drops.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMQueryModel.h"
#include "products/home/QVMWheelModel.h"

namespace {

using nlohmann::json;
using Keys = std::vector<std::string>;

// Adds nothing to the base harness.
class ProductModelsTest : public harness::HarvestTest {};

// Vectors are compared, so both the set of keys and their order must match. QVMHomeModel maps no
// keys at all.
TEST_F(ProductModelsTest, EachClassReadsExactlyItsOwnKeysInOrder) {
    struct Case {
        const char* model;
        Keys actual, expected;
    } cases[] = {
        {"QVMWheelModel", QVMWheelModel::keyMap().keys(), {"piclink", "picurl"}},
        {"QVMFNDetailModel", QVMFNDetailModel::keyMap().keys(), {"type", "iconUrl", "name", "desc", "linkUrl"}},
        {"QVMQueryModel",
         QVMQueryModel::keyMap().keys(),
         {"actjb", "contractname", "datapoor", "id", "interadd", "interest", "period", "schedule", "status",
          "surplusMoney", "lsbq", "repaymentmethod", "isBuy", "contracttype"}},
        {"QVMHomeQueryModel",
         QVMHomeQueryModel::keyMap().keys(),
         {"actjb", "contractname", "id", "interadd", "interest", "period", "schedule", "status", "surplusMoney", "url",
          "lsbq", "repaymentmethod"}},
        {"QVMFundModel",
         QVMFundModel::keyMap().keys(),
         {"benchmarkrates", "canbuy", "canwqzbuy", "chargerate", "discount", "fundcode", "fundname", "fundtypedesc",
          "monthrate1", "quartzrate1", "risklevel", "thisyearrate", "yearrate1", "fundtype", "weekrate1",
          "day7profitrate", "profitrate", "hottitle", "hotsubtitle"}},
        {"QVMHomeModel", QVMHomeModel::keyMap().keys(), {}},
    };
    // The model's name is streamed so that a failure identifies the case.
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.model;
}

// One fixed-term element as the list and the home page send it, with keys no map names.
json product() {
    // Mixes value types on purpose: interadd is a number, and period is text. resultCode,
    // resultMsg and extra are in no key map, so they must never reach any field.
    return {{"actjb", "热销"},         {"contractname", "恒岚计·企融101期"}, {"datapoor", "2016-05-02 09:30:00"},
            {"id", "a+b/c="},          {"interadd", 1.5},                    {"interest", "8.2"},
            {"period", "90"},          {"schedule", 35},                     {"status", 11},
            {"surplusMoney", 12000},   {"lsbq", "稳健"},                      {"repaymentmethod", 2},
            {"isBuy", 1},              {"contracttype", 1},                  {"url", "/m/x"},
            {"resultCode", 7},         {"resultMsg", "ok"},                  {"extra", "ignored"}};
}

TEST_F(ProductModelsTest, AFixedTermProductReadsEveryFieldAndNoResultCode) {
    // ASSERT guards the dereferences below.
    auto p = QVMQueryModel::fromJSON(product());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->actJb, "热销");
    EXPECT_EQ(p->contractName, "恒岚计·企融101期");
    EXPECT_EQ(p->dataPoor, "2016-05-02 09:30:00");
    EXPECT_EQ(p->queryId, "a+b/c=");
    EXPECT_EQ(p->interAdd, "1.5");          // a number where text is expected: its text
    EXPECT_EQ(p->interEst, "8.2");
    EXPECT_EQ(p->investLimitTime, 90);      // numeric text where a number is expected
    EXPECT_EQ(p->schedule, 35);
    EXPECT_EQ(p->status, 11);
    // A number read as text gets no decimals added: 12000 becomes "12000".
    EXPECT_EQ(p->surplusMoney, "12000");
    EXPECT_EQ(p->queryDesc, "稳健");
    EXPECT_EQ(p->repaymentmethod, 2);
    EXPECT_EQ(p->isBuy, 1);
    EXPECT_EQ(p->contracttype, 1);
    // resultCode 7 is present but unmapped, so retCode and resultMsg keep their defaults.
    EXPECT_EQ(p->retCode, 0);
    EXPECT_EQ(p->resultMsg, "");

    // The home variant never carries the sale opening nor the new-users pair, whatever the reply holds.
    auto home = QVMHomeQueryModel::fromJSON(product());
    ASSERT_TRUE(home);
    EXPECT_EQ(home->contractName, "恒岚计·企融101期");
    EXPECT_EQ(home->url, "/m/x");
    EXPECT_EQ(home->status, 11);
    // These keys are absent from the home variant's map, so the fields stay at their defaults
    // though the reply holds them.
    EXPECT_EQ(home->dataPoor, "");
    EXPECT_EQ(home->isBuy, 0);
    EXPECT_EQ(home->contracttype, 0);
    EXPECT_EQ(home->retCode, 0);

    // Missing keys and unusable values leave the fields empty.
    auto bare = QVMQueryModel::fromJSON({{"status", json::object()}, {"interest", nullptr}});
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 0);
    EXPECT_EQ(bare->interEst, "");
    EXPECT_EQ(bare->dataPoor, "");
}

TEST_F(ProductModelsTest, FundsBannersAndEntriesReadTheirOwnKeys) {
    // Keys are case-sensitive, so fundName is not read. true becomes 1, "3" becomes 3, and 2
    // becomes "2". Fields outside the map, such as profitSelectIndex and isSpecail, keep their
    // defaults.
    auto fund = QVMFundModel::fromJSON({{"fundcode", "000001"}, {"fundName", "camel case is not read"},
                                        {"thisyearrate", "-3.2"}, {"canbuy", true}, {"risklevel", "3"},
                                        {"fundtype", 2}, {"chargerate", 0.0015}, {"resultCode", 1}});
    ASSERT_TRUE(fund);
    EXPECT_EQ(fund->fundCode, "000001");
    EXPECT_EQ(fund->fundName, "");
    EXPECT_DOUBLE_EQ(fund->thisyearrate, -3.2);
    EXPECT_EQ(fund->canbuy, 1);
    EXPECT_EQ(fund->risklevel, 3);
    EXPECT_EQ(fund->fundType, "2");
    EXPECT_DOUBLE_EQ(fund->chargerate, 0.0015);
    EXPECT_EQ(fund->profitSelectIndex, 0);
    EXPECT_FALSE(fund->isSpecail);
    EXPECT_EQ(fund->retCode, 0);

    // picurl fills picUrl and piclink fills picLink.
    auto wheel = QVMWheelModel::fromJSON({{"picurl", "https://a/b.png"}, {"piclink", "#"}});
    ASSERT_TRUE(wheel);
    EXPECT_EQ(wheel->picUrl, "https://a/b.png");
    EXPECT_EQ(wheel->picLink, "#");

    // An entry of an unknown kind is still an entry: the home page decides what it does.
    auto entries = QVMFNDetailModel::arrayFromJSON(
        json::array({{{"type", "later"}, {"name", "新功能"}, {"desc", "敬请期待"}, {"linkUrl", "https://a/c"}},
                     "not an object",
                     {{"type", "h5"}, {"iconUrl", "https://a/i.png"}}}));
    // Elements that are not objects are skipped, so three elements give two entries. The name key
    // fills iconName.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->type, "later");
    EXPECT_EQ(entries[0]->iconName, "新功能");
    EXPECT_EQ(entries[0]->desc, "敬请期待");
    EXPECT_EQ(entries[0]->linkUrl, "https://a/c");
    EXPECT_EQ(entries[1]->iconUrl, "https://a/i.png");
    // A null JSON value gives an empty array rather than a failure.
    EXPECT_TRUE(QVMQueryModel::arrayFromJSON(json()).empty());
}

} // namespace
