#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "service/endpoints/FixtureOverrides.h"

namespace {

class FixtureFileTest : public harness::HarvestTest {};

// Parses are kept per file: a file rewritten since (even to the same size)
// reads as it is now, and what is no JSON object reads as an empty object.
TEST_F(FixtureFileTest, AFileReadsAsItIsNow) {
    const std::string path = sandbox() + "/fixture.json";
    const struct {
        const char* text;  // nullptr: no file
        nlohmann::json expected;
    } steps[] = {
        {nullptr, nlohmann::json::object()},
        {R"({"a":1})", {{"a", 1}}},
        {R"({"a":1})", {{"a", 1}}},
        {R"({"a":2})", {{"a", 2}}},
        {R"([1,22])", nlohmann::json::object()},
        {R"({"a":2)", nlohmann::json::object()},
        {R"({"b":[]})", {{"b", nlohmann::json::array()}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text ? step.text : "(no file)");
        if (step.text) std::ofstream(path, std::ios::trunc) << step.text;
        EXPECT_EQ(svc::readFixtureFile(path), step.expected);
    }
}

} // namespace
