/*
 * Tests the ext image helpers for colour fills, box scaling, cropping, tinting, JPEG output,
 * orientation fixing, rotation and stretch caps, using bitmaps drawn on a Canvas. halves makes a
 * red-left, blue-right image, so a flip shows as swapped colours. cells makes a 6 × 4 bitmap of
 * six 2 × 2 colour cells. expectCellsMoved compares each cell's colour with the output at the
 * point a Mapping sends the cell's centre to, so each orientation test needs only a table of
 * mappings.
 */
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIImage/UIImage+Help.h"
#include "Tool/Category/UIImage/UIImage+Rotate.h"
#include "Tool/Category/UIImage/UIImage+Stretch.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"

using namespace gfx;

namespace {

class UIImageExtensionTest : public harness::HarvestTest {};

ImagePtr solid(Size points, double scale = 1) { return Image::withColor(Color::redColor(), points, scale); }

// Red on the left half, blue on the right.
ImagePtr halves(Size points) {
    Canvas c(points);
    c.fillRect(Rect(0, 0, points.width / 2, points.height), Color::redColor());
    c.fillRect(Rect(points.width / 2, 0, points.width / 2, points.height), Color::blueColor());
    return c.makeImage();
}

// A 6 × 4 bitmap of 3 × 2 cells of 2 × 2 pixels, each cell its own colour.
constexpr double kW = 6, kH = 4;
// Channel values run 40, 120, 200 across and 60, 180 down, so every cell has its own colour.
ImagePtr cells() {
    Canvas c({kW, kH});
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) c.fillRect(Rect(2 * i, 2 * j, 2, 2), Color::fromRGB255(40 + 80 * i, 60 + 120 * j, 200));
    return c.makeImage();
}
// A centre lies on the shared corner of a cell's four pixels. Truncating it to int picks pixel
// (2i+1, 2j+1), which is inside the cell, and a mirrored centre such as 6 − 1 = 5 lands on a
// corner again.
Point cellCentre(int i, int j) { return {2.0 * i + 1, 2.0 * j + 1}; }

using Mapping = std::function<Point(Point)>;

// Checks that each cell's colour sits where `to` puts the cell's centre.
void expectCellsMoved(const ImagePtr& out, const Mapping& to, const std::string& what) {
    auto source = cells();
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            const Point c = cellCentre(i, j);
            const Point at = to(c);
            const Color expected = Color::fromRGB255(40 + 80 * i, 60 + 120 * j, 200);
            // The source is checked first, so a faulty cells() fails here instead of showing up as
            // a wrong output colour.
            ASSERT_TRUE(source->pixelAt(int(c.x), int(c.y)).near(expected, 1.0 / 255));
            // Mapped points are in points, so they are multiplied by the output's scale to address
            // pixels. For example, cell (0,0) under Down moves from (1,1) to (5,3).
            const Color got = out->pixelAt(int(at.x * out->scale()), int(at.y * out->scale()));
            EXPECT_TRUE(got.near(expected, 2.0 / 255)) << what << ": cell " << i << "," << j;
        }
}


TEST_F(UIImageExtensionTest, OnePixelOfAColour) {
    auto image = ext::imageWithColor(ext::colorWithHEX(0xF56B67).withAlpha(0.5));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{1, 1}));
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->pixelWidth(), 1);
    // Premultiplied 8-bit storage rounds a half-transparent pixel by a step or two.
    EXPECT_TRUE(image->pixelAt(0, 0).near(ext::colorWithHEX(0xF56B67).withAlpha(0.5), 3.0 / 255));
}

TEST_F(UIImageExtensionTest, ScaleIntoABox) {
    struct Case {
        Size image, box, expected;
        bool same;
    } cases[] = {
        {{100, 200}, {300, 300}, {100, 200}, true},
        {{100, 200}, {50, 100}, {50, 100}, false},
        {{100, 200}, {100, 150}, {75, 150}, false},
        {{200, 100}, {100, 100}, {100, 50}, false},
        {{100.6, 200.4}, {100, 200}, {100.6, 200.4}, true},  // whole points fit
        // The box's narrow side binds: the result still fits.
        {{200, 300}, {100, 300}, {100, 150}, false},
        {{300, 200}, {300, 100}, {150, 100}, false},
    };
    for (auto& c : cases) {
        // Each image is made at 5 pixels per point, so 100.6 × 200.4 points is 503 × 1002 pixels.
        auto image = Image::create(int(std::lround(c.image.width * 5)), int(std::lround(c.image.height * 5)), 5);
        auto scaled = ext::scaleImageToSize(image, c.box);
        ASSERT_TRUE(scaled);
        // An image that already fits comes back as the same object. Otherwise it shrinks by the
        // smaller of the two ratios: 100 × 200 in a 100 × 150 box uses 0.75 and gives 75 × 150, at
        // scale 1.
        EXPECT_EQ(scaled == image, c.same) << c.image.width << "x" << c.image.height;
        EXPECT_NEAR(scaled->size().width, c.expected.width, 0.6);
        EXPECT_NEAR(scaled->size().height, c.expected.height, 0.6);
        if (!c.same) {
            EXPECT_EQ(scaled->scale(), 1);
            EXPECT_LE(scaled->size().width, c.box.width);
            EXPECT_LE(scaled->size().height, c.box.height);
        }
    }
    // scaleImageSize stretches to the exact size without keeping the aspect ratio, and each half
    // keeps its side.
    auto filled = ext::scaleImageSize(halves({4, 2}), {10, 3});
    EXPECT_EQ(filled->size(), (Size{10, 3}));
    EXPECT_TRUE(filled->pixelAt(1, 1).near(Color::redColor(), 2.0 / 255));
    EXPECT_TRUE(filled->pixelAt(8, 1).near(Color::blueColor(), 2.0 / 255));
    EXPECT_FALSE(ext::scaleImageToSize(nullptr, {10, 10}));
}

TEST_F(UIImageExtensionTest, SubImageTintAndJPEG) {
    auto image = halves({4, 2})->withScale(2);  // 2 × 1 points
    // The rectangle is in pixels of the scale-2 image, so (2,0,2,2) is its right half, returned at
    // scale 1. A rectangle outside the image gives null.
    auto right = ext::getSubImage(image, Rect(2, 0, 2, 2));
    ASSERT_TRUE(right);
    EXPECT_EQ(right->scale(), 1);
    EXPECT_EQ(right->size(), (Size{2, 2}));
    EXPECT_TRUE(right->pixelAt(0, 0).near(Color::blueColor(), 1.0 / 255));
    EXPECT_FALSE(ext::getSubImage(image, Rect(10, 10, 1, 1)));

    Canvas shape({4, 4}, 2);
    shape.fillEllipse(Rect(0, 0, 4, 4), Color::blackColor());
    // The tint keeps the shape's scale and point size and fills only where the shape is drawn. At
    // scale 2, pixel (4,4) is the ellipse centre, and the corner pixel stays clear.
    auto tinted = ext::imageWithColor(ext::colorWithHEX(0x1D9BE7), shape.makeImage());
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->size(), (Size{4, 4}));
    EXPECT_TRUE(tinted->pixelAt(4, 4).near(ext::colorWithHEX(0x1D9BE7), 1.0 / 255));
    EXPECT_TRUE(tinted->pixelAt(0, 0).isClear());

    std::string jpeg = ext::compressImage(halves({16, 16}), 0.8);
    // A JPEG stream starts with the FF D8 FF marker bytes, and decoding it back gives the same
    // pixel width. A null image gives an empty string.
    EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_EQ(Image::decode(jpeg)->pixelWidth(), 16);
    EXPECT_TRUE(ext::compressImage(nullptr, 0.8).empty());
}

TEST_F(UIImageExtensionTest, FixOrientationAndRotate) {
    auto upright = halves({4, 2});
    EXPECT_EQ(ext::fixOrientation(upright), upright);  // the same object

    // The 4 × 2 pixel bitmap at scale 2 is 2 × 1 points, and Right swaps that to 1 × 2. Fixing
    // draws it upright at scale 1 in that point size.
    auto photo = upright->withScale(2)->withOrientation(ImageOrientation::Right);  // 1 × 2 points
    auto fixed = ext::fixOrientation(photo);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->orientation(), ImageOrientation::Up);
    EXPECT_EQ(fixed->scale(), 1);
    EXPECT_EQ(fixed->size(), (Size{1, 2}));

    EXPECT_EQ(ext::bounds(upright), Rect(0, 0, 4, 2));
    // Orientation 0 returns the input itself, and 8 and −1 give null. For 1 to 7, orientations 2,
    // 3, 6 and 7 swap width and height, and the output is at the main screen's scale.
    EXPECT_EQ(ext::rotateToOrientation(upright, 0), upright);
    EXPECT_FALSE(ext::rotateToOrientation(upright, 8));
    EXPECT_FALSE(ext::rotateToOrientation(upright, -1));
    for (int o = 1; o <= 7; ++o) {
        auto turned = ext::rotateToOrientation(upright, o);
        ASSERT_TRUE(turned) << o;
        bool side = o == 2 || o == 3 || o == 6 || o == 7;
        EXPECT_EQ(turned->size(), side ? (Size{2, 4}) : (Size{4, 2})) << o;
        EXPECT_EQ(turned->scale(), Screen::main()->scale());
    }
    // Down: the halves swap sides.
    auto down = ext::rotateToOrientation(upright, 1);
    EXPECT_TRUE(down->pixelAt(0, 0).near(Color::blueColor(), 1.0 / 255));
    EXPECT_TRUE(down->pixelAt(7, 0).near(Color::redColor(), 1.0 / 255));
}

TEST_F(UIImageExtensionTest, FixOrientationDrawsEveryOrientationUpright) {
    // Where a point of the stored bitmap appears when shown in each orientation.
    const std::vector<std::pair<ImageOrientation, Mapping>> shown = {
        {ImageOrientation::Down, [](Point p) { return Point{kW - p.x, kH - p.y}; }},
        {ImageOrientation::Left, [](Point p) { return Point{p.y, kW - p.x}; }},   // a quarter anticlockwise
        {ImageOrientation::Right, [](Point p) { return Point{kH - p.y, p.x}; }},  // a quarter clockwise
        {ImageOrientation::UpMirrored, [](Point p) { return Point{kW - p.x, p.y}; }},
        {ImageOrientation::DownMirrored, [](Point p) { return Point{p.x, kH - p.y}; }},
        {ImageOrientation::LeftMirrored, [](Point p) { return Point{p.y, p.x}; }},  // across the diagonal
        {ImageOrientation::RightMirrored, [](Point p) { return Point{kH - p.y, kW - p.x}; }},
    };
    // For example, under Left the centre (1,1) of cell (0,0) goes to (1,5), near the bottom-left
    // of the 4 × 6 result.
    for (const auto& [orientation, to] : shown) {
        const auto what = "orientation " + std::to_string(int(orientation));
        auto fixed = ext::fixOrientation(cells()->withOrientation(orientation));
        ASSERT_TRUE(fixed) << what;
        EXPECT_EQ(fixed->orientation(), ImageOrientation::Up) << what;
        EXPECT_EQ(fixed->scale(), 1) << what;
        const bool side = orientation == ImageOrientation::Left || orientation == ImageOrientation::Right ||
                          orientation == ImageOrientation::LeftMirrored || orientation == ImageOrientation::RightMirrored;
        EXPECT_EQ(fixed->size(), side ? (Size{kH, kW}) : (Size{kW, kH})) << what;
        expectCellsMoved(fixed, to, what);
    }
}

TEST_F(UIImageExtensionTest, RotateToEveryOrientationPixelByPixel) {
    // The drawing transforms by number; 6 and 7 mirror across the other
    // diagonal than the platform's orientations of those numbers.
    const std::vector<std::pair<int, Mapping>> turned = {
        {1, [](Point p) { return Point{kW - p.x, kH - p.y}; }},
        {2, [](Point p) { return Point{p.y, kW - p.x}; }},
        {3, [](Point p) { return Point{kH - p.y, p.x}; }},
        {4, [](Point p) { return Point{kW - p.x, p.y}; }},
        {5, [](Point p) { return Point{p.x, kH - p.y}; }},
        {6, [](Point p) { return Point{kH - p.y, kW - p.x}; }},
        {7, [](Point p) { return Point{p.y, p.x}; }},
    };
    // For 3, the centre (1,1) goes to (3,1), so the top-left cell lands at the top right of the
    // 4-wide result, just as Right does in the test above.
    for (const auto& [orientation, to] : turned) {
        const auto what = "orientation " + std::to_string(orientation);
        auto out = ext::rotateToOrientation(cells(), orientation);
        ASSERT_TRUE(out) << what;
        EXPECT_EQ(out->scale(), Screen::main()->scale()) << what;
        const bool side = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
        EXPECT_EQ(out->size(), side ? (Size{kH, kW}) : (Size{kW, kH})) << what;
        expectCellsMoved(out, to, what);
    }
}

TEST_F(UIImageExtensionTest, StretchCaps) {
    // Automatic caps are half of each dimension rounded down: 25 gives 12 and 11 gives 5.
    auto caps = ext::autoStretchImage(solid({25, 11}))->capInsets();
    EXPECT_EQ(caps.left, 12);
    EXPECT_EQ(caps.top, 5);
    auto given = ext::imageStretch(solid({30, 20}), 10, 4)->capInsets();
    // The given caps, 10 and 4, are kept. The far ones are what remains minus one, 30 − 10 − 1 =
    // 19 and 20 − 4 − 1 = 15, which leaves one stretchable point each way.
    EXPECT_EQ(given, (EdgeInsets{4, 10, 15, 19}));
    // Drawn wider, the caps keep their size.
    auto button = ext::autoStretchImage(halves({4, 2}));
    Canvas c({40, 2});
    c.drawImage(button, Rect(0, 0, 40, 2));
    EXPECT_TRUE(c.pixelAt(0, 0).near(Color::redColor(), 1.0 / 255));
    EXPECT_TRUE(c.pixelAt(39, 1).near(Color::blueColor(), 1.0 / 255));
}

} // namespace
