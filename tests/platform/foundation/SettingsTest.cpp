/*
 * Checks the shared settings store: values set one by one or merged from a JSON object are read
 * back through typed getters that convert between numbers and text, return the given default when
 * a key is missing or its value cannot convert, and drop a key set to null. A second test confirms
 * the harness's process reset empties the store.
 */
#include <nlohmann/json.hpp>

#include "platform/foundation/Settings.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class SettingsStoreTest : public harness::HarvestTest {};

TEST_F(SettingsStoreTest, TypedReadsWithDefaultsAndConversions) {
    auto s = Settings::shared();
    s->setString("apiHost", "https://127.0.0.1:8443");
    // Text values such as "3" and "0.5" read back as numbers, "NO" reads as false even with a
    // default of true, and the number 1 reads as true.
    s->merge({{"timeout", 20}, {"pinning", "NO"}, {"retries", "3"}, {"ratio", "0.5"}, {"flag", 1}});
    EXPECT_EQ(Settings::get("apiHost"), "https://127.0.0.1:8443");
    EXPECT_EQ(s->integer("timeout"), 20);
    EXPECT_EQ(s->string("timeout"), "20");
    EXPECT_EQ(s->integer("retries"), 3);
    EXPECT_DOUBLE_EQ(s->number("ratio"), 0.5);
    EXPECT_FALSE(s->boolean("pinning", true));
    EXPECT_TRUE(s->boolean("flag"));
    EXPECT_EQ(s->string("missing", "fallback"), "fallback");
    EXPECT_EQ(s->integer("missing", 7), 7);
    s->set("obj", nlohmann::json::object());
    EXPECT_EQ(s->string("obj", "d"), "d"); // an object is not text
    s->set("timeout", nullptr);
    EXPECT_FALSE(s->contains("timeout"));
}

TEST_F(SettingsStoreTest, EachTestStartsEmpty) {
    Settings::shared()->setString("leak", "x");
    harness::resetProcessState();
    EXPECT_FALSE(Settings::shared()->contains("leak"));
    EXPECT_TRUE(Settings::shared()->all().empty());
}
