/*
 * Checks that customUIFontSize adjusts a point size by the main screen's height, and that the
 * harness brings the screen back to 375 × 667 between tests.
 */
#include "Tool/Category/UIFont/UIFont+Size.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"

class UIFontSizeTest : public harness::HarvestTest {};

TEST_F(UIFontSizeTest, SizeFollowsTheScreenHeight) {
    EXPECT_EQ(gfx::Screen::main()->size(), (gfx::Size{375, 667}));
    EXPECT_EQ(ext::customUIFontSize(15), 15);
    struct Case {
        gfx::Size screen;
        double expected;
    } cases[] = {
        {{320, 480}, 12}, {{320, 568}, 13}, {{375, 667}, 15}, {{414, 736}, 17}, {{375, 812}, 15}, {{320, 480.9}, 12},
    };
    for (auto& c : cases) {
        gfx::Screen::main()->setSize(c.screen);
        EXPECT_EQ(ext::customUIFontSize(15), c.expected) << c.screen.height;
    }
    gfx::Screen::main()->setSize({320, 568});
    // The change is an offset rather than a ratio: at height 568, both 15 and 13.5 lose 2 points.
    EXPECT_EQ(ext::customUIFontSize(13.5), 11.5);
}

TEST_F(UIFontSizeTest, EachTestStartsOnTheDefaultScreen) {
    gfx::Screen::main()->setSize({320, 480}, 2);
    harness::resetProcessState();
    EXPECT_EQ(gfx::Screen::main()->size(), (gfx::Size{375, 667}));
    EXPECT_EQ(gfx::Screen::main()->scale(), 2);
}
