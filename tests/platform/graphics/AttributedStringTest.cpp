/*
 * Exercises AttributedString, whose text is split into runs of equal attributes addressed by
 * UTF-16 index ranges, together with the Rect and AffineTransform helpers from the geometry
 * header. Each attribute change clips its range to the text, splits the runs it cuts and merges
 * neighbours that end up equal, so the run count is the main check throughout.
 */
#include <cmath>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/testing/HarvestTest.h"

using namespace gfx;

namespace {

class AttributedStringTest : public harness::HarvestTest {};

const Color kLinkBlue = Color::fromHex(0x1D9BE7), kTextDark = Color::fromHex(0x37434F);

TEST_F(AttributedStringTest, RangesSplitAndMergeRuns) {
    // "我已阅读并同意《快捷支付业务服务协议》" with the agreement name coloured.
    AttributedString text("我已阅读并同意《快捷支付业务服务协议》", {.color = kTextDark});
    EXPECT_EQ(text.length(), 19u);
    // Range is a start and a length: {7, 12} covers indexes 7 to 18, from the opening bracket to
    // the last character, and ends exactly at 19.
    text.addColor({7, 12}, kLinkBlue);
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[0].range, (Range{0, 7}));
    EXPECT_EQ(text.runs()[1].range, (Range{7, 12}));
    EXPECT_EQ(text.attributesAt(18).color, kLinkBlue);

    // A change in the middle splits; undoing it merges again.
    text.addStrikethrough({2, 2});
    // Striking indexes 2 and 3 cuts the first run into [0,2), [2,4) and [4,7), which with the
    // coloured run makes four.
    EXPECT_EQ(text.runs().size(), 4u);
    EXPECT_TRUE(text.attributesAt(3).strikethrough);
    EXPECT_EQ(text.attributesAt(3).color, kTextDark);
    // Passing false gives [2,4) its old attributes back, so the three pieces are equal again and
    // merge into one run.
    text.addStrikethrough({2, 2}, false);
    EXPECT_EQ(text.runs().size(), 2u);

    // Ranges past the end are cut to it; empty ones change nothing.
    text.addFont({15, 100}, Font::systemFont(20));
    EXPECT_EQ(text.attributesAt(18).font, Font::systemFont(20));
    // The range {15, 100} is clipped to end at 19, so the last run covers indexes 15 to 18 and
    // nothing reaches past the text.
    EXPECT_EQ(text.runs().back().range.end(), 19u);
    AttributedString before = text;
    // A start of 40 lies past the end and a length of 0 is empty, so neither may alter the text or
    // its runs compared with the copy above.
    text.addColor({40, 3}, kTextDark);
    text.addColor({3, 0}, kLinkBlue);
    EXPECT_EQ(text, before);
}

TEST_F(AttributedStringTest, SurrogatePairsAreNeverSplit) {
    AttributedString text("a😀b");
    // Length counts UTF-16 units, one per letter and two for the emoji's surrogate pair, while
    // byteOffset maps those indexes to UTF-8 bytes, where the emoji takes bytes 1 to 4 and the
    // text ends at byte 6.
    EXPECT_EQ(text.length(), 4u);
    EXPECT_EQ(text.byteOffset(1), 1u);
    EXPECT_EQ(text.byteOffset(2), 1u);  // inside the pair: its start
    EXPECT_EQ(text.byteOffset(3), 5u);
    EXPECT_EQ(text.byteOffset(99), 6u);
    text.addColor({2, 2}, kLinkBlue);  // starts inside the pair: snaps to its start
    EXPECT_EQ(text.attributesAt(1).color, kLinkBlue);
    EXPECT_EQ(text.attributesAt(0).color, std::nullopt);
    // The start 2 snaps back to 1, so the substring spans indexes 1 to 3 and keeps the whole
    // emoji; with {0, 2} it is the end that snaps back to 1, leaving only the letter.
    EXPECT_EQ(text.substring({2, 2}).string(), "😀b");
    EXPECT_EQ(text.substring({0, 2}).string(), "a");
}

TEST_F(AttributedStringTest, AppendAndSubstringKeepAttributes) {
    // A rate with a smaller "%": number in 20 pt, sign in 16 pt.
    AttributedString rate("8.5", {.font = Font::systemFont(20)});
    rate.append("%", {.font = Font::systemFont(16)});
    EXPECT_EQ(rate.string(), "8.5%");
    ASSERT_EQ(rate.runs().size(), 2u);
    EXPECT_EQ(rate.attributesAt(3).font, Font::systemFont(16));
    AttributedString sign = rate.substring({3, 1});
    EXPECT_EQ(sign.string(), "%");
    EXPECT_EQ(sign.runs().size(), 1u);
    EXPECT_EQ(sign.attributesAt(0).font, Font::systemFont(16));
    rate.append(AttributedString("!", {.font = Font::systemFont(16)}));
    EXPECT_EQ(rate.runs().size(), 2u);  // equal neighbours merge
    EXPECT_TRUE(AttributedString().runs().empty());
}

TEST_F(AttributedStringTest, GeometryHelpers) {
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));
    EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isEmpty());
    EXPECT_TRUE(a.contains({0, 0}));
    // The right edge is exclusive, so x = 10 lies just outside a rect of width 10 that starts at
    // 0.
    EXPECT_FALSE(a.contains({10, 5}));
    // Insets are given as top, left, bottom, right: x grows by 2 and y by 1, the width shrinks by
    // 2 + 4 to 4 and the height by 1 + 3 to 6.
    EXPECT_EQ(insetRect(a, {1, 2, 3, 4}), Rect(2, 1, 4, 6));
    // Negative sizes are folded in: x becomes 10 - 4 = 6 and y becomes 10 - 6 = 4, and both sizes
    // are made positive.
    EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));

    // Translate then scale: the scale acts first on the point.
    AffineTransform t = AffineTransform::translation(10, 0).scaled(2, 2);
    // The point (1, 1) is scaled to (2, 2) and then moved 10 along x, giving (12, 2); the inverse
    // has to undo both steps.
    EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 2}));
    EXPECT_EQ(t.inverted().apply(Point{12, 2}), (Point{1, 1}));
    Point r = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
    EXPECT_NEAR(r.x, 0, 1e-12);
    EXPECT_NEAR(r.y, 1, 1e-12);
    // A quarter turn of a 4 by 2 rect gives a bounding box with its width and height swapped.
    Rect box = AffineTransform::rotation(M_PI / 2).apply(Rect(0, 0, 4, 2));
    EXPECT_NEAR(box.width(), 2, 1e-12);
    EXPECT_NEAR(box.height(), 4, 1e-12);
    EXPECT_TRUE(AffineTransform::identity().isIdentity());
}

} // namespace
