/*
 * Checks the JSON dictionary getters. The text getters turn strings, numbers and booleans into
 * text, and give an empty text for anything else, a missing key or a non-object. The container
 * getters return a value only when the key holds the requested kind.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDictionary/NSDictionary+JSONExtern.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;
using nlohmann::json;

class NSDictionaryJSONExternTest : public harness::HarvestTest {};

TEST_F(NSDictionaryJSONExternTest, TextGettersTolerateWrongTypes) {
    const json dict = {
        {"s", "text"}, {"one", 1},     {"half", 0.5},        {"null", nullptr}, {"dict", {{"a", 1}}},
        {"arr", {1}},  {"yes", true},  {"big", 12345678901LL}, {"neg", -2.75},  {"f", 0.125},
    };
    struct Case {
        std::string key, text, integer, single;
    };
    // The text getters print six decimals, and the int getter drops the fraction toward zero
    // (-2.75 gives -2). The float getter goes through single precision with two decimals, so
    // 12345678901 becomes 12345678848; true counts as 1.
    const std::vector<Case> cases = {
        {"s", "text", "text", "text"},
        {"one", "1.000000", "1", "1.00"},
        {"half", "0.500000", "0", "0.50"},
        {"null", "", "", ""},
        {"dict", "", "", ""},
        {"arr", "", "", ""},
        {"missing", "", "", ""},
        {"yes", "1.000000", "1", "1.00"},
        {"big", "12345678901.000000", "12345678901", "12345678848.00"}, // single precision
        {"neg", "-2.750000", "-2", "-2.75"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringForKey(dict, c.key), c.text) << c.key;
        EXPECT_EQ(stringDoubleValueForKey(dict, c.key), c.text) << c.key;
        EXPECT_EQ(stringIntForKey(dict, c.key), c.integer) << c.key;
        EXPECT_EQ(stringFloatForKey(dict, c.key), c.single) << c.key;
    }
    EXPECT_EQ(stringForKey(json::array({1}), "s"), ""); // not an object
    EXPECT_EQ(stringForKey(json(), "s"), "");
    // 1e300 does not fit a float, so it prints as inf.
    EXPECT_EQ(stringFloatForKey(json{{"huge", 1e300}}, "huge"), "inf");
}

TEST_F(NSDictionaryJSONExternTest, ContainerGettersCheckTheType) {
    const json dict = {{"dict", {{"a", 1}}}, {"arr", {1, 2}}, {"s", "x"}};
    EXPECT_EQ(dictionaryForKey(dict, "dict"), (json{{"a", 1}}));
    EXPECT_EQ(dictionaryForKey(dict, "arr"), std::nullopt);
    EXPECT_EQ(arrayForKey(dict, "arr"), (json{1, 2}));
    EXPECT_EQ(arrayForKey(dict, "dict"), std::nullopt);
    EXPECT_EQ(arrayForKey(dict, "missing"), std::nullopt);
    EXPECT_EQ(dictionaryForKey(json("x"), "dict"), std::nullopt);
}
