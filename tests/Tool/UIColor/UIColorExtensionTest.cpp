/*
 * Tests building colours from a 24-bit hex value, a six-digit hex string, 0–255 channel values and
 * random draws.
 */
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/testing/HarvestTest.h"

using gfx::Color;

class UIColorExtensionTest : public harness::HarvestTest {};

TEST_F(UIColorExtensionTest, HexColoursIgnoreHighBits) {
    struct Case {
        uint32_t hex;
        unsigned r, g, b;
    } cases[] = {
        {0x37434F, 0x37, 0x43, 0x4F}, {0xA5A5A5, 0xA5, 0xA5, 0xA5}, {0xF56B67, 0xF5, 0x6B, 0x67},
        {0x000000, 0, 0, 0},          {0xFFFFFF, 255, 255, 255},    {0xFF37434F, 0x37, 0x43, 0x4F},
        {0x0137434F, 0x37, 0x43, 0x4F},
    };
    // Bits above the low 24 are ignored, so 0xFF37434F and 0x0137434F give the same opaque colour
    // as 0x37434F. rgbHex gives back only those 24 bits.
    for (auto& c : cases) {
        Color color = ext::colorWithHEX(c.hex);
        EXPECT_EQ(color, Color(c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0)) << std::hex << c.hex;
        EXPECT_EQ(color, ext::colorWithHEX(c.hex & 0xFFFFFF));
        EXPECT_EQ(color.rgbHex(), c.hex & 0xFFFFFF);
    }
    EXPECT_EQ(ext::defaultColor(), ext::colorWithHEX(0xF2F2F2));
    // Channels are divided by 255, so 51 becomes 0.2.
    EXPECT_EQ(ext::flashColorWithRed(255, 0, 51, 0.5), Color(1, 0, 0.2, 0.5));
}

TEST_F(UIColorExtensionTest, HexTextAndRandomColours) {
    EXPECT_EQ(ext::hexChangeFloat("37434F"), ext::colorWithHEX(0x37434F));
    // hexChangeFloat reads the first six hex digits. It fails on fewer digits, on a leading '#' or
    // on a non-hex character.
    EXPECT_EQ(ext::hexChangeFloat("f56b67ff"), ext::colorWithHEX(0xF56B67));  // extra characters ignored
    EXPECT_FALSE(ext::hexChangeFloat("37434"));
    EXPECT_FALSE(ext::hexChangeFloat("#37434F"));
    EXPECT_FALSE(ext::hexChangeFloat("37X34F"));

    bool differ = false;
    Color first = ext::randomColor();
    for (int i = 0; i < 20; ++i) {
        Color c = ext::randomColor();
        for (double v : {c.red(), c.green(), c.blue()}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 1);
        }
        EXPECT_EQ(c.alpha(), 1);
        // One draw in twenty that differs from the first is enough to pass.
        differ = differ || !(c == first);
    }
    EXPECT_TRUE(differ);
}
