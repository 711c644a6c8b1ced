/*
 * Checks how app::Options::parse handles --window with --scale and --screen. Accepted sets yield
 * the window flag, a scale (0 when none is given) and the screen width. Each refused set must fail
 * with an error that contains its expected words, and the usage text must mention --window.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

// Puts the program name in front as argv[0], as parse expects a full argument vector.
std::optional<app::Options> parse(std::vector<const char*> args, std::string& error) {
    args.insert(args.begin(), "harvest");
    return app::Options::parse(int(args.size()), args.data(), error);
}

TEST(WindowOptions, TheWindowTakesAScaleOfOneOrTwoAndNoScript) {
    std::string error;
    auto plain = parse({"--window"}, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_TRUE(plain->window);
    EXPECT_EQ(plain->scale, 0) << "the desktop decides";
    auto sized = parse({"--window", "--scale", "1", "--screen", "320x568"}, error);
    ASSERT_TRUE(sized) << error;
    EXPECT_EQ(sized->scale, 1);
    EXPECT_EQ(sized->screenWidth, 320);

    struct Refused {
        std::vector<const char*> args;
        const char* says;
    };
    for (const auto& r : std::vector<Refused>{{{"--window", "--scale", "3"}, "--scale wants 1 or 2"},
                                              {{"--window", "--scale", "1.5"}, "--scale wants 1 or 2"},
                                              {{"--window", "--scale"}, "--scale needs a value"},
                                              {{"--scale", "2"}, "--scale goes with --window"},
                                              {{"--window", "--script", "a.txt"}, "not with --script"}}) {
        // Cleared so each refusal's words are searched for in its own error, not in one left by
        // the case before.
        error.clear();
        EXPECT_FALSE(parse(r.args, error)) << r.says;
        EXPECT_NE(error.find(r.says), std::string::npos) << error;
    }
    EXPECT_NE(std::string(app::Options::usage()).find("--window"), std::string::npos);
}

} // namespace
