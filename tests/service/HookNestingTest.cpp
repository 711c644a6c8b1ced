#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/HookJSON.h"
#include "tests/service/DispatchFixture.h"

namespace {

std::string nestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string nestedObjects(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

TEST(HookNesting, DepthIsCountedOutsideStringsOnly) {
    struct Case {
        const char* text;
        int limit;
        bool deeper;
    };
    const Case cases[] = {
        {"[]", 1, false},
        {"[[]]", 1, true},
        {"{\"a\":{\"b\":[1]}}", 3, false},
        {"{\"a\":{\"b\":[1]}}", 2, true},
        {"\"[[[[{{{{\"", 1, false},           // brackets in a string
        {"[\"\\\"[[[\"]", 1, false},           // after an escaped quote, still in the string
        {"[\"\\\\\",[[]]]", 2, true},          // an escaped backslash ends before the quote
        {"[[1],[2],[3]]", 2, false},          // siblings do not add up
        {"]]]][[", 1, true},                  // stray closers do not make room
    };
    for (const auto& c : cases) EXPECT_EQ(!fnd::jsonDepthWithin(c.text, c.limit), c.deeper) << c.text;
}

// Every admin hook that takes JSON refuses too deep a value, and serves one at the limit.
class HookNestingTest : public DispatchTest {};

TEST_F(HookNestingTest, AdminHooksRefuseJSONDeeperThanTheLimitAndServeItAtTheLimit) {
    struct Hook {
        const char* path;
        const char* param;
        Pairs others;
        const char* servedMethod;
        const char* served;
        Pairs servedParams;
    };
    const Hook hooks[] = {
        {"/__admin/notices", "list", {{"kind", "announcements"}}, "POST", "/cms/notice/historyList", {}},
        {"/__admin/home", "value", {{"what", "hotProduct"}}, "POST", "/mapi/fjq/fund/hotProduct", {}},
        {"/__admin/roboSwitch", "data", {}, "GET", "/zoq/static/app/switches/zoq_robo-advisor_switch.json", {}},
        {"/__admin/advert", "list", {{"parentcode", "app_qdtcgg_new"}}, "POST", "/mapi/tpk/appAdvert/queryAdvert",
         {{"parentcode", "app_qdtcgg_new"}}},
    };
    const std::string deepArray = nestedArrays(1000000), deepObject = nestedObjects(100000);
    const std::string atLimit = nestedArrays(fnd::kJSONMaxDepth);
    for (const auto& h : hooks) {
        SCOPED_TRACE(h.path);
        for (const std::string* deep : {&deepArray, &deepObject, &atLimit}) {
            Pairs params = h.others;
            params.emplace_back(h.param, *deep);
            const auto reply = raw("POST", h.path, params);
            if (deep == &atLimit) {
                EXPECT_EQ(reply.status, 200) << reply.body;
            } else {
                EXPECT_EQ(reply.status, 400);
                EXPECT_NE(reply.body.find("nests deeper than 256 levels"), std::string::npos) << reply.body;
            }
        }
        const auto served = raw(h.servedMethod, h.served, h.servedParams);
        EXPECT_EQ(served.status, 200);
        EXPECT_FALSE(nlohmann::json::parse(served.body, nullptr, false).is_discarded());
    }
    EXPECT_EQ(raw("POST", "/__admin/notices", {{"kind", "announcements"}, {"list", "not json"}}).status, 400);

    // Set in-process, where no hook checked it, too deep a switch value is left out of the file.
    state().setRoboSwitchData(deepArray);
    const auto file = nlohmann::json::parse(raw("GET", "/zoq/static/app/switches/zoq_robo-advisor_switch.json").body);
    EXPECT_FALSE(file.contains("data"));
}

} // namespace
