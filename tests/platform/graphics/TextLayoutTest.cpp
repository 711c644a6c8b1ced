/*
 * Checks that the text stack measures and lays out text the same way every time. It covers named
 * fonts mapped onto fixed families, metrics that grow in step with size, CJK glyphs one point size
 * wide, wrapping and line limits, and attributed runs indexed in UTF-16 units. It also checks
 * equal results at canvas scales 1 and 2, under a concurrent loadTextStack, and for unbounded, NaN
 * or malformed input. Each test builds TextOptions through the options helper and compares
 * layoutText or measureText against exact numbers or small tolerances.
 */
#include <cmath>
#include <thread>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/testing/HarvestTest.h"

using namespace gfx;

namespace {

// Adds nothing to HarvestTest; it exists only so the tests below share a fixture.
class TextLayoutTest : public harness::HarvestTest {};

// Width 0 and maxLines 0 pass through as given, and the tests treat them as no limit: with width 0
// the 180-point string below stays on one line.
TextOptions options(const Font& font, double width = 0, int maxLines = 0,
                    LineBreakMode mode = LineBreakMode::WordWrap) {
    TextOptions o;
    o.font = font;
    o.width = width;
    o.maxLines = maxLines;
    o.lineBreak = mode;
    return o;
}

// The weight comes from the table, not from the name's suffix: Arial-BoldMT is expected Regular,
// while an unknown name ending in -Bold keeps Bold and falls back to the CJK family.
TEST_F(TextLayoutTest, NamedFontsMapToTheFixedFamilies) {
    struct Case {
        std::string name;
        std::string family;
        FontWeight weight;
        bool known;
    } cases[] = {
        {"PingFangSC-Regular", "WenQuanYi Micro Hei", FontWeight::Regular, true},
        {"PingFangSC-Medium", "WenQuanYi Micro Hei", FontWeight::Medium, true},
        {"PingFangSC-Semibold", "WenQuanYi Micro Hei", FontWeight::Semibold, true},
        {"Helvetica", "DejaVu Sans", FontWeight::Regular, true},
        {"Helvetica-Bold", "DejaVu Sans", FontWeight::Bold, true},
        {"Arial-BoldMT", "DejaVu Sans", FontWeight::Regular, true},
        {"NoSuchFont-Bold", "WenQuanYi Micro Hei", FontWeight::Bold, false},
    };
    for (auto& c : cases) {
        Font f = Font::named(c.name, 15);
        EXPECT_EQ(f.family(), c.family) << c.name;
        EXPECT_EQ(f.weight(), c.weight) << c.name;
        EXPECT_EQ(Font::isKnownName(c.name), c.known) << c.name;
        // The requested name is kept even when it maps to a different family.
        EXPECT_EQ(f.fontName(), c.name);
        EXPECT_EQ(f.pointSize(), 15);
    }
    EXPECT_EQ(Font::systemFont(14).family(), "WenQuanYi Micro Hei");
    EXPECT_TRUE(Font::boldSystemFont(14).isBold());
    // Equality takes the size into account, so the same font at 14 and 15 points differs.
    EXPECT_EQ(Font::systemFont(14), Font::systemFont(14));
    EXPECT_FALSE(Font::systemFont(14) == Font::systemFont(15));
}

TEST_F(TextLayoutTest, MetricsScaleWithTheSize) {
    Font f15 = Font::systemFont(15), f30 = Font::systemFont(30);
    EXPECT_GT(f15.ascender(), 0);
    EXPECT_LT(f15.descender(), 0);
    // The descender is negative, so the line height is the sum of both extents, e.g. ascender 14
    // and descender -4 give 18.
    EXPECT_NEAR(f15.lineHeight(), f15.ascender() - f15.descender(), 1e-9);
    // The tolerance allows for rounding in the metrics at 30 points.
    EXPECT_NEAR(f30.lineHeight(), 2 * f15.lineHeight(), 0.01);
    // One line of text is as high as the font's line.
    EXPECT_DOUBLE_EQ(measureText("Abc 中文", f15).height, f15.lineHeight());
}

TEST_F(TextLayoutTest, CJKGlyphsAreAsWideAsTheFontSize) {
    for (double size : {12.0, 14.0, 15.0, 17.0, 20.0}) {
        Font font = Font::named("PingFangSC-Regular", size);
        // Every CJK advance is one em, so six glyphs at 15 points measure 90.
        EXPECT_DOUBLE_EQ(measureText("中", font).width, size);
        EXPECT_DOUBLE_EQ(measureText("理财产品收益", font).width, 6 * size);
    }
    // In the Latin family CJK text falls back to the same glyphs.
    EXPECT_DOUBLE_EQ(measureText("中文", Font::named("Helvetica", 15)).width, 30);
}

TEST_F(TextLayoutTest, LatinWidthsAreStable) {
    // Advance widths of the fixed fonts at 15 pt, unhinted.
    EXPECT_NEAR(measureText("Hello world", Font::named("Helvetica", 15)).width, 84.092773, 1e-5);
    EXPECT_NEAR(measureText("Hello world", Font::systemFont(15)).width, 77.366211, 1e-5);
    EXPECT_NEAR(measureText("abc", Font::systemFont(15)).width, 23.694336, 1e-5);
    // Widths add up along a line and double with the size.
    double a = measureText("abc", Font::systemFont(15)).width;
    // The CJK glyph adds exactly one em, 15, to the Latin run.
    EXPECT_NEAR(measureText("abc中", Font::systemFont(15)).width, a + 15, 1e-3);
    EXPECT_NEAR(measureText("abc", Font::systemFont(30)).width, 2 * a, 1e-3);
    // Empty text measures zero by zero, not one line high.
    EXPECT_EQ(measureText("", Font::systemFont(15)), (Size{0, 0}));
}

TEST_F(TextLayoutTest, WrappingAddsLinesAndLimitsCutThem) {
    Font font = Font::systemFont(15);
    double line = font.lineHeight();
    std::string text = "理财产品收益理财产品收益";  // 180 points on one line
    auto one = layoutText(text, options(font));
    EXPECT_EQ(one.lineCount, 1);
    EXPECT_DOUBLE_EQ(one.size.width, 180);

    auto wrapped = layoutText(text, options(font, 100));
    EXPECT_EQ(wrapped.lineCount, 2);
    // 100 points hold floor(100 / 15) = 6 glyphs, so the twelve glyphs give two lines of 90.
    EXPECT_DOUBLE_EQ(wrapped.size.width, 90);  // six glyphs fit in 100
    EXPECT_DOUBLE_EQ(wrapped.size.height, 2 * line);
    EXPECT_FALSE(wrapped.truncated);

    auto three = layoutText(text, options(font, 60));
    // 60 points hold four glyphs, so twelve glyphs need three lines.
    EXPECT_EQ(three.lineCount, 3);

    auto limited = layoutText(text, options(font, 60, 2, LineBreakMode::TruncateTail));
    EXPECT_EQ(limited.lineCount, 2);
    EXPECT_TRUE(limited.truncated);
    EXPECT_DOUBLE_EQ(limited.size.height, 2 * line);
    // The cut line, tail mark included, still fits the 60-point width.
    EXPECT_LE(limited.size.width, 60);

    auto clipped = layoutText(text, options(font, 60, 1, LineBreakMode::Clip));
    EXPECT_EQ(clipped.lineCount, 1);
    EXPECT_DOUBLE_EQ(clipped.size.height, line);

    // A height bound keeps the lines that fit, at least one.
    TextOptions boxed = options(font, 60);
    // 2.5 lines of height keep two lines; a height of 1 is less than a line but still keeps one.
    boxed.height = 2.5 * line;
    EXPECT_EQ(layoutText(text, boxed).lineCount, 2);
    boxed.height = 1;
    EXPECT_EQ(layoutText(text, boxed).lineCount, 1);

    // Explicit line breaks make paragraphs even without a width.
    EXPECT_EQ(layoutText("a\nb\nc", options(font)).lineCount, 3);
}

TEST_F(TextLayoutTest, WrapBreaksBetweenWordsAndInsideLongOnes) {
    Font font = Font::named("Helvetica", 15);
    std::string text = "alpha beta gamma";
    double alphaBeta = measureText("alpha beta", font).width;
    // The room is just past "alpha beta g", so "gamma" cannot finish on the first line and word
    // wrap moves it whole.
    double room = measureText("alpha beta g", font).width + 1;
    auto words = layoutText(text, options(font, room));
    EXPECT_EQ(words.lineCount, 2);
    EXPECT_NEAR(words.size.width, alphaBeta, 0.5);  // the second line is "gamma"
    // Character wrap also gives two lines: "g" stays on the first line and "amma" fits on the
    // second.
    EXPECT_EQ(layoutText(text, options(font, room, 0, LineBreakMode::CharWrap)).lineCount, 2);
    // A word longer than the line still breaks.
    EXPECT_GT(layoutText("abcdefghijklmnopqrstuvwxyz", options(font, 50)).lineCount, 1);
}

TEST_F(TextLayoutTest, AttributedRunsChangeTheMeasure) {
    Font small = Font::systemFont(12), large = Font::systemFont(24);
    AttributedString text("收益率8.5%", {.font = small});
    double plain = measureText(text, TextOptions{}).width;
    EXPECT_DOUBLE_EQ(plain, measureText("收益率8.5%", small).width);
    text.addFont({0, 3}, large);  // UTF-16 range over the three CJK characters
    // The range covers three CJK glyphs; going from 12 to 24 points adds 12 each, so 36 in all.
    EXPECT_NEAR(measureText(text, TextOptions{}).width, plain + 3 * 12, 1e-3);
    // The tallest run sets the height of the line.
    EXPECT_DOUBLE_EQ(measureText(text, TextOptions{}).height, large.lineHeight());

    // Line spacing goes between lines.
    AttributedString lines("第一行\n第二行", {.font = small});
    double before = measureText(lines, TextOptions{}).height;
    ParagraphStyle spaced;
    spaced.lineSpacing = 6;
    lines.addParagraphStyle(lines.fullRange(), spaced);
    // Two paragraphs have one gap between them, so the spacing is added once.
    EXPECT_NEAR(measureText(lines, TextOptions{}).height, before + 6, 1e-3);

    // Colours and strike-through do not change the size.
    AttributedString price("¥100", {.font = small});
    Size sized = measureText(price, TextOptions{});
    price.addColor(price.fullRange(), Color::fromHex(0xA5A5A5));
    price.addStrikethrough(price.fullRange());
    EXPECT_EQ(measureText(price, TextOptions{}), sized);
}

TEST_F(TextLayoutTest, EmojiRangesCountUTF16Units) {
    Font f = Font::systemFont(15), big = Font::systemFont(30);
    AttributedString text("a😀b", {.font = f});
    // The emoji takes two UTF-16 units, so "a" is 0, the emoji 1 and 2, and "b" is 3.
    EXPECT_EQ(text.length(), 4u);
    text.addFont({3, 1}, big);  // the "b"
    Range effective;
    EXPECT_EQ(text.attributesAt(3, &effective).font, big);
    // The effective range reports the whole run that carries the found attributes.
    EXPECT_EQ(effective, (Range{3, 1}));
    EXPECT_EQ(text.attributesAt(1).font, f);
    // Laying it out neither crashes nor drops the run.
    EXPECT_GT(measureText(text, TextOptions{}).height, f.lineHeight());
}

TEST_F(TextLayoutTest, OneAndTwoTimesScaleMeasureAndDrawTheSame) {
    TextOptions o = options(Font::systemFont(15), 120, 0, LineBreakMode::WordWrap);
    AttributedString text("The quick brown fox 跳过了 the lazy dog 一二三四五六七八九十");
    TextMetrics measured = layoutText(text, o);
    // Scale 1 and scale 2 canvases must report equal point sizes, so layout does not depend on
    // pixel density.
    Canvas one({200, 200}, 1), two({200, 200}, 2);
    TextMetrics at1 = one.drawText(text, Rect(0, 0, 120, 200), o);
    TextMetrics at2 = two.drawText(text, Rect(0, 0, 120, 200), o);
    EXPECT_EQ(measured.size, at1.size);
    EXPECT_EQ(at1.size, at2.size);
    EXPECT_EQ(at1.lineCount, at2.lineCount);
    // More than two lines shows that the 120-point width really wraps this text.
    EXPECT_GT(at1.lineCount, 2);
}

// The launch's worker asks for the text stack while the main thread lays text out.
TEST_F(TextLayoutTest, AskingForTheStackOnAWorkerMeasuresTheSame) {
    TextOptions o = options(Font::systemFont(15), 120);
    const std::string text = "The quick brown fox 跳过了 the lazy dog 一二三四五六七八九十";
    // The reference is taken before the worker starts; each of the twenty layouts that follow must
    // match it while the worker keeps calling loadTextStack.
    const TextMetrics alone = layoutText(text, o);
    std::thread worker([] {
        for (int i = 0; i < 20; ++i) loadTextStack();
    });
    for (int i = 0; i < 20; ++i) EXPECT_EQ(layoutText(text, o).size, alone.size);
    worker.join();
}

TEST_F(TextLayoutTest, UnboundedBoxesAndBadTextAreSafe) {
    Font font = Font::systemFont(15);
    std::string text = "理财产品收益理财产品收益";
    // The largest float stands for "no limit", as callers of the platform pass it.
    TextOptions huge = options(font, 3.4e38);
    huge.height = 3.4e38;
    EXPECT_EQ(layoutText(text, huge).size, layoutText(text, options(font)).size);
    // A NaN width lays out like no width at all: one line.
    TextOptions nan = options(font, std::nan(""));
    EXPECT_EQ(layoutText(text, nan).lineCount, 1);

    // Invalid UTF-8 and NULs are drawn as "?" and keep the ranges in place.
    std::string bad("ab\xE4\x41\xFF\0c中", 9);
    AttributedString attributed(bad, {.font = font});
    // The last UTF-16 unit is the final CJK glyph; its 30-point line height shows that the bad
    // bytes did not shift the ranges.
    attributed.addFont({attributed.length() - 1, 1}, Font::systemFont(30));
    TextMetrics m = layoutText(attributed, TextOptions{});
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_DOUBLE_EQ(m.size.height, Font::systemFont(30).lineHeight());
    Canvas canvas({100, 40});
    canvas.drawText(attributed, Rect(0, 0, 100, 40), TextOptions{});
    // A NaN width and a huge height at scale 2 still make an image, one pixel wide.
    Canvas odd({std::nan(""), 1e12}, 2);
    EXPECT_EQ(odd.makeImage()->pixelWidth(), 1);
}

} // namespace
