#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/models/BaseModel.h"
#include "core/models/InputDetailModel.h"
#include "core/models/QVMCityModel.h"

using nlohmann::json;

TEST(BaseModelTest, RootMapReadsTheEnvelope) {
    auto m = BaseModel::fromJSON({{"resultCode", 0}, {"resultMsg", "ok"}, {"data", {}}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->retCode, 0);
    EXPECT_EQ(m->resultMsg, "ok");
    auto tolerant = BaseModel::fromJSON({{"resultCode", "-402"}, {"resultMsg", 7}});
    EXPECT_EQ(tolerant->retCode, -402);
    EXPECT_EQ(tolerant->resultMsg, "7");
    EXPECT_FALSE(BaseModel::fromJSON(json::array()));
    EXPECT_EQ(BaseModel::keyMap().keys(), (std::vector<std::string>{"resultCode", "resultMsg"}));
}

TEST(BaseModelTest, SubclassMapReplacesTheRootMap) {
    const json reply = {{"text", "杭州市"}, {"value", 330100}, {"resultCode", 9}, {"resultMsg", "x"}, {"other", 1}};
    auto city = QVMCityModel::fromJSON(reply);
    ASSERT_TRUE(city);
    EXPECT_EQ(city->text, "杭州市");
    EXPECT_EQ(city->value, "330100");
    EXPECT_EQ(city->retCode, 0);
    EXPECT_TRUE(city->resultMsg.empty());
    EXPECT_EQ(QVMCityModel::keyMap().keys(), (std::vector<std::string>{"text", "value"}));

    auto cities = QVMCityModel::arrayFromJSON(json::array({reply, 5, {{"text", "宁波市"}}}));
    ASSERT_EQ(cities.size(), 2u);
    EXPECT_EQ(cities[1]->text, "宁波市");
    EXPECT_TRUE(cities[1]->value.empty());

    // A model without a map of its own reads with its parent's.
    InputDetailModel row;
    row.iconName = "code";
    row.inputContent = "填写银行卡号";
    EXPECT_FALSE(row.showRight);
    EXPECT_EQ(InputDetailModel::keyMap().keys(), BaseModel::keyMap().keys());
}
