/*
 * Draws into Canvas objects and reads the results back, in device pixels with pixelAt or in points
 * with colorAt, to check where shapes, arcs, gradients, clips, layers, transforms, scaled images
 * and text put their ink. A Canvas is sized in points with an optional scale, so a 40-point canvas
 * at scale 2 is 80 pixels wide. Colour checks go through near, which allows a little rounding in
 * each channel. The last test renders one shared scene twice and requires the two PNG files to be
 * identical byte for byte.
 */
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"

using namespace gfx;

namespace {

class CanvasTest : public harness::HarvestTest {};

const Color kCanvasRed = Color::fromHex(0xF56B67), kCanvasDark = Color::fromHex(0x37434F);

// The tolerance of 1.5 / 255 allows one 8-bit step of rounding in each channel and no more.
bool near(const Color& a, const Color& b) { return a.near(b, 1.5 / 255); }

// A small screen-like drawing: background, card, ring, gradient bar, text.
void drawScene(Canvas& c) {
    c.fillRect(Rect(0, 0, 120, 80), Color::fromHex(0xF2F2F2));
    c.fillRoundedRect(Rect(10, 10, 100, 40), 8, Color::whiteColor());
    c.setLineCap(LineCap::Round);
    c.beginPath();
    // The arc starts at the top and runs clockwise to the left side, three quarters of a circle,
    // with round caps set just before it.
    c.addArc({30, 30}, 12, -M_PI / 2, M_PI, true);
    c.strokePath(kCanvasRed, 4);
    c.drawLinearGradient(Rect(10, 60, 100, 10), {10, 0}, {110, 0}, {{0, kCanvasRed}, {1, kCanvasDark}});
    c.drawText("收益 8.5%", Rect(50, 20, 60, 20), Font::systemFont(12), kCanvasDark);
}

// Reads the whole file in binary, so the two PNG outputs can be compared byte for byte.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(CanvasTest, ShapesLandOnTheirPixels) {
    Canvas c({40, 40}, 2);
    // 40 points at scale 2 gives 80 pixels in each row.
    EXPECT_EQ(c.makeImage()->pixelWidth(), 80);
    c.fillRect(Rect(0, 0, 10, 10), kCanvasRed);
    EXPECT_TRUE(near(c.pixelAt(0, 0), kCanvasRed));
    // At scale 2 the 10-point square covers pixels 0 to 19, so pixel 20 is the first one left
    // clear.
    EXPECT_TRUE(near(c.pixelAt(19, 19), kCanvasRed));
    EXPECT_TRUE(c.pixelAt(20, 20).isClear());
    EXPECT_TRUE(near(c.colorAt({5, 5}), kCanvasRed));

    c.fillRoundedRect(Rect(20, 0, 20, 20), 10, kCanvasDark);  // a circle
    // A radius of half the side turns the rounded rect into a circle, so a point just inside the
    // corner of its bounding box lies outside the shape.
    EXPECT_TRUE(c.colorAt({20.5, 0.5}).isClear());
    EXPECT_TRUE(near(c.colorAt({30, 10}), kCanvasDark));

    // A ring from an arc: ink on the circle, none at the centre.
    c.beginPath();
    c.addArc({10, 30}, 8, 0, 2 * M_PI, true);
    c.strokePath(kCanvasRed, 2);
    // With a line width of 2, the stroke covers radii 7 to 9 around (10, 30), so x = 18 at radius
    // 8 is inked while the centre stays clear.
    EXPECT_TRUE(near(c.colorAt({18, 30}), kCanvasRed));
    EXPECT_TRUE(c.colorAt({10, 30}).isClear());

    // Half a ring, clockwise from the top: the right side only.
    Canvas half({20, 20});
    half.beginPath();
    // With y growing downwards, -π/2 is the top and the clockwise arc passes through angle 0 on
    // the right. The anticlockwise arc below, between the same angles, passes through the left
    // instead.
    half.addArc({10, 10}, 8, -M_PI / 2, M_PI / 2, true);
    half.strokePath(kCanvasRed, 2);
    EXPECT_TRUE(near(half.pixelAt(17, 10), kCanvasRed));
    EXPECT_TRUE(half.pixelAt(2, 10).isClear());
    Canvas other({20, 20});
    other.beginPath();
    other.addArc({10, 10}, 8, -M_PI / 2, M_PI / 2, false);
    other.strokePath(kCanvasRed, 2);
    EXPECT_TRUE(other.pixelAt(17, 10).isClear());
    EXPECT_TRUE(near(other.pixelAt(2, 10), kCanvasRed));
}

TEST_F(CanvasTest, GradientsClipsLayersAndTransforms) {
    Canvas c({100, 10});
    c.drawLinearGradient(Rect(0, 0, 100, 10), {0, 0}, {100, 0}, {{0, Color::blackColor()}, {1, Color::whiteColor()}});
    // The gradient runs from black to white across 100 pixels, so in the red channel the ends are
    // near 0 and 1 and the middle is near 0.5.
    EXPECT_LT(c.pixelAt(0, 5).red(), 0.02);
    EXPECT_GT(c.pixelAt(99, 5).red(), 0.98);
    EXPECT_NEAR(c.pixelAt(50, 5).red(), 0.5, 0.02);

    Canvas clip({20, 20});
    clip.save();
    clip.clipToRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(clip.clipBounds(), Rect(0, 0, 10, 10));
    clip.fillRect(Rect(0, 0, 20, 20), kCanvasRed);
    // restore drops the clip, but pixels already drawn under it remain, so the fill stays limited
    // to the top-left quarter.
    clip.restore();
    EXPECT_TRUE(near(clip.pixelAt(5, 5), kCanvasRed));
    EXPECT_TRUE(clip.pixelAt(15, 15).isClear());

    Canvas layer({10, 10});
    layer.beginLayer();
    layer.fillRect(Rect(0, 0, 10, 10), kCanvasRed);
    layer.fillRect(Rect(0, 0, 5, 10), kCanvasDark);  // overlaps inside the layer: no double alpha
    // Both fills are composited inside the layer first, and the layer is then drawn at 0.5
    // opacity. Where the fills overlap, alpha is therefore 0.5 instead of compounding.
    layer.endLayer(0.5);
    EXPECT_NEAR(layer.pixelAt(2, 2).alpha(), 0.5, 0.01);
    EXPECT_TRUE(layer.pixelAt(2, 2).withAlpha(1).near(kCanvasDark, 2.0 / 255));

    Canvas moved({20, 20}, 2);
    moved.translate(10, 5);
    moved.scaleBy(2, 2);
    // translate followed by scaleBy concatenates so that the scale acts first, giving a scale of 2
    // on each axis and an offset of (10, 5).
    EXPECT_EQ(moved.transform(), (AffineTransform{2, 0, 0, 2, 10, 5}));
    moved.fillRect(Rect(0, 0, 1, 1), kCanvasRed);  // lands at points (10,5)-(12,7)
    EXPECT_TRUE(near(moved.colorAt({11, 6}), kCanvasRed));
    EXPECT_TRUE(moved.colorAt({9, 6}).isClear());
}

TEST_F(CanvasTest, ImagesScaleSmoothOrWithHardEdges) {
    Canvas two({2, 1});
    two.fillRect(Rect(0, 0, 1, 1), Color::blackColor());
    two.fillRect(Rect(1, 0, 1, 1), Color::whiteColor());
    auto image = two.makeImage();
    Canvas smooth({20, 1}), hard({20, 1});
    hard.setInterpolation(Interpolation::None);
    smooth.drawImage(image, Rect(0, 0, 20, 1));
    hard.drawImage(image, Rect(0, 0, 20, 1));
    // Each source pixel spans 10 destination pixels, so without interpolation pixel 9 is pure
    // black and pixel 10 pure white.
    EXPECT_EQ(hard.pixelAt(9, 0), Color::blackColor());
    EXPECT_EQ(hard.pixelAt(10, 0), Color::whiteColor());
    EXPECT_GT(smooth.pixelAt(9, 0).red(), 0.1);  // blended near the edge
    EXPECT_LT(smooth.pixelAt(10, 0).red(), 0.9);
}

TEST_F(CanvasTest, TextInkStaysInItsBoxAndFollowsAlignment) {
    // Returns the first and last pixel columns holding any pixel with alpha above 0.3 in rows y0
    // to y1 - 1, or -1 for both when no column has one.
    auto inkColumns = [](Canvas& c, int y0, int y1) {
        int first = -1, last = -1;
        for (int x = 0; x < int(c.size().width * c.scale()); ++x)
            for (int y = y0; y < y1; ++y)
                if (c.pixelAt(x, y).alpha() > 0.3) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    Font font = Font::systemFont(15);
    Canvas left({200, 40}), centred({200, 40});
    left.drawText("中文", Rect(0, 0, 200, 40), font, kCanvasDark);
    centred.drawText("中文", Rect(0, 0, 200, 40), font, kCanvasDark, TextAlignment::Center);
    auto [l0, l1] = inkColumns(left, 0, 40);
    auto [c0, c1] = inkColumns(centred, 0, 40);
    ASSERT_GE(l0, 0);
    EXPECT_LT(l1, 30);          // two glyphs of 15 points
    EXPECT_NEAR(c0, l0 + 85, 1);  // (200 - 30) / 2
    EXPECT_NEAR(c1, l1 + 85, 1);
    // Nothing below the line.
    EXPECT_EQ(inkColumns(left, int(std::ceil(font.lineHeight())), 40).first, -1);
    // The colour of the ink is the text colour.
    bool found = false;
    // Searches the inked columns of the top 18 rows for a pixel matching the text colour, since
    // antialiased edges alone would not match it.
    for (int x = l0; x <= l1 && !found; ++x)
        for (int y = 0; y < 18 && !found; ++y)
            found = left.pixelAt(x, y).near(kCanvasDark, 2.0 / 255);
    EXPECT_TRUE(found);
}

TEST_F(CanvasTest, PNGOutputIsTheSameEveryTime) {
    Canvas one({120, 80}, 2), two({120, 80}, 2);
    drawScene(one);
    drawScene(two);
    std::string a = sandbox() + "/a.png", b = sandbox() + "/b.png";
    // Both canvases draw the same scene, so the files must match exactly; any variation in
    // encoding fails the comparison.
    ASSERT_TRUE(one.writePNG(a));
    ASSERT_TRUE(two.writePNG(b));
    EXPECT_EQ(readAll(a), readAll(b));
    auto back = Image::fromFile(a);
    ASSERT_TRUE(back);
    // The decoded file is 120 points × 2 = 240 pixels wide and must hold exactly the pixels the
    // canvas holds.
    EXPECT_EQ(back->pixelWidth(), 240);
    EXPECT_EQ(back->pixels(), one.makeImage()->pixels());
    // writePNG returns false when the target folder does not exist.
    EXPECT_FALSE(one.writePNG(sandbox() + "/no/such/folder/c.png"));
}

} // namespace
