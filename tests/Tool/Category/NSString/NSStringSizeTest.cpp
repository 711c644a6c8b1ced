/*
 * Checks that widthWithFont measures text with gfx::measureText and rounds the width up to a whole
 * point. With no font it falls back to the system font at kSystemFontSize. Given a height, it
 * counts only the lines that fit within that height.
 */
#include <cmath>
#include <string>

#include "Tool/Category/NSString/NSString+Size.h"
#include "platform/graphics/TextLayout.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;

class NSStringSizeTest : public harness::HarvestTest {};

TEST_F(NSStringSizeTest, WidthIsRoundedUpInTheGivenOrSystemFont) {
    const gfx::Font font = gfx::Font::systemFont(15);
    const double exact = gfx::measureText("累计收益（元）", font).width;
    const double width = widthWithFont("累计收益（元）", font, 20);
    EXPECT_EQ(width, std::ceil(exact));
    EXPECT_GT(width, 0);

    const double system = widthWithFont("累计收益（元）", std::nullopt, 20);
    EXPECT_EQ(system, std::ceil(gfx::measureText("累计收益（元）", gfx::Font::systemFont(kSystemFontSize)).width));
    EXPECT_LT(system, width);
    EXPECT_EQ(widthWithFont("", font, 20), 0);
}

TEST_F(NSStringSizeTest, OnlyLinesThatFitTheHeightCount) {
    const gfx::Font font = gfx::Font::systemFont(15);
    const double oneLine = std::ceil(font.lineHeight());
    const std::string text = "ab\nmuch longer second line";
    // With room for one line, only "ab" is measured; with room for three, the longer second line
    // sets the width.
    EXPECT_EQ(widthWithFont(text, font, oneLine), widthWithFont("ab", font, oneLine));
    EXPECT_EQ(widthWithFont(text, font, oneLine * 3), widthWithFont("much longer second line", font, oneLine));
}
