/*
 * Renders small view trees offscreen and checks single pixels for masks, corner radii, clipping,
 * hidden and translucent views, borders, gradients, stroked arcs and text. Each test builds a tree
 * under a white root and calls renderToCanvas with a scale factor. It then samples colours with
 * colorAt, which takes points, or with pixelAt, which takes device pixels. The second test also
 * writes the tree to a PNG in the test sandbox and reads it back to compare its pixels with the
 * canvas.
 */
#include <cmath>
#include <filesystem>

#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "tests/platform/ui/UiTestSupport.h"

using namespace ui;

namespace {

class SnapshotTest : public harness::HarvestTest {};

// Attaches the new view to parent and returns it so the caller can keep configuring it. A
// std::nullopt background leaves the view unfilled, so what lies beneath shows through, as the
// "inside the border" probe relies on.
ViewPtr box(const ViewPtr& parent, Rect frame, std::optional<Color> bg) {
    auto v = View::create(frame);
    v->setBackgroundColor(bg);
    parent->addSubview(v);
    return v;
}

// The darkest pixel of a rectangle (points) of the canvas.
double darkest(const gfx::Canvas& c, Rect r) {
    // Starts at 1, the brightness of white, and steps half a point each way. At scale 2 that gives
    // one sample per device pixel: a 30 by 20 point frame yields 60 × 40 = 2400 samples.
    // Brightness is the plain mean of the three channels, and alpha is ignored.
    double best = 1;
    for (double y = r.minY(); y < r.maxY(); y += 0.5)
        for (double x = r.minX(); x < r.maxX(); x += 0.5) {
            Color p = c.colorAt({x, y});
            best = std::min(best, (p.red() + p.green() + p.blue()) / 3);
        }
    return best;
}

// The mask path rounds only the top two corners of the 40x30 card, with radius 10. Points half a
// pixel inside those corners fall outside the path and show the white root, while the bottom
// corners stay square. The gradient sublayer has two equal blue stops, so it covers the red
// background, and the mask clips it as well.
TEST_F(SnapshotTest, AShapeMaskClipsTheLayerWithItsSublayersAndChosenCornersOnly) {
    auto root = View::create(Rect(0, 0, 60, 40));
    root->setBackgroundColor(Color::whiteColor());
    auto card = box(root, Rect(10, 5, 40, 30), Color::redColor());
    auto fill = GradientLayer::create();
    fill->setFrame(card->bounds());
    fill->setColors({Color::blueColor(), Color::blueColor()});
    card->layer()->addSublayer(fill);
    auto mask = ShapeLayer::create();
    mask->setFrame(card->bounds());
    mask->setPath(BezierPath::bezierPathWithRoundedRect(card->bounds(), RectCornerTopLeft | RectCornerTopRight, {10, 10}));
    card->layer()->setMask(mask);
    auto canvas = renderToCanvas(root, 1);
    ASSERT_TRUE(canvas);
    // (10.5, 5.5) is the centre of the card's top-left pixel, since the card starts at (10, 5) and
    // the scale is 1. (49.5, 34.5) is the centre of its bottom-right pixel.
    EXPECT_EQ(canvas->colorAt({10.5, 5.5}), Color::whiteColor());  // top corners cut
    EXPECT_EQ(canvas->colorAt({49.5, 5.5}), Color::whiteColor());
    EXPECT_EQ(canvas->colorAt({10.5, 34.5}), Color::blueColor());  // bottom corners square
    EXPECT_EQ(canvas->colorAt({49.5, 34.5}), Color::blueColor());
    EXPECT_EQ(canvas->colorAt({30, 20}), Color::blueColor());
    // Without a mask the layer is whole again.
    card->layer()->setMask(nullptr);
    // The canvas is a separate rendering, so the tree must be rendered again to see the removed
    // mask.
    canvas = renderToCanvas(root, 1);
    EXPECT_EQ(canvas->colorAt({10.5, 5.5}), Color::blueColor());
}

TEST_F(SnapshotTest, DrawsASmallTreeAsExpected) {
    auto root = View::create(Rect(0, 0, 120, 100));
    root->setBackgroundColor(Color::whiteColor());
    auto rounded = box(root, Rect(10, 10, 40, 40), Color::redColor());
    rounded->layer()->setCornerRadius(12);
    rounded->setClipsToBounds(true);
    box(rounded, Rect(0, 0, 40, 20), Color::blueColor());
    box(root, Rect(60, 10, 20, 20), Color::greenColor())->setHidden(true);
    box(root, Rect(90, 10, 20, 20), Color::blackColor())->setAlpha(0.5);
    auto bordered = box(root, Rect(60, 40, 20, 20), std::nullopt);
    bordered->layer()->setBorderWidth(2);
    bordered->layer()->setBorderColor(Color::blackColor());
    auto graded = box(root, Rect(90, 40, 20, 20), std::nullopt);
    auto gradient = GradientLayer::create();
    gradient->setFrame(Rect(0, 0, 20, 20));
    gradient->setColors({Color::redColor(), Color::blueColor()});
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    graded->layer()->addSublayer(gradient);
    auto ring = box(root, Rect(10, 60, 30, 30), std::nullopt);
    auto shape = ShapeLayer::create();
    shape->setFrame(ring->bounds());
    // The arc is a full turn starting at the top (angle −π/2), with centre (15,15) and radius 10
    // in the ring's coordinates. With strokeEnd 0.25 only the first quarter is drawn, ending at
    // angle 0 on the right. In root coordinates the centre is (25,75), so the top is (25,65). An
    // eighth of the way round is (25 + 7.07, 75 − 7.07) = (32.07, 67.93).
    shape->setPath(BezierPath::bezierPathWithArcCenter({15, 15}, 10, -M_PI / 2, 3 * M_PI / 2, true));
    shape->setFillColor(std::nullopt);
    shape->setStrokeColor(Color::greenColor());
    shape->setLineWidth(4);
    shape->setStrokeEnd(0.25);
    ring->layer()->addSublayer(shape);
    auto label = Label::create(Rect(50, 65, 30, 20));
    label->setText("Hi");
    root->addSubview(label);
    auto field = TextField::create(Rect(80, 65, 40, 20));
    field->setPlaceholder("请输入");
    root->addSubview(field);

    // At scale 2 the 120x100 root becomes 240x200 pixels, so pixelAt(239, 199) is the bottom-right
    // pixel.
    auto canvas = renderToCanvas(root, 2);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->pixelAt(239, 199), Color::whiteColor());
    // Each probe holds a root point, the colour expected there and a label printed on failure.
    // (11,11) lies inside the rounded view's frame but outside its 12-point corner curve. (60.5,
    // 50) falls within the 2-point border of the view starting at x = 60.
    struct Probe {
        Point at;
        Color expected;
        const char* what;
    } probes[] = {
        {{11, 11}, Color::whiteColor(), "corner clipped by the radius"},
        {{30, 15}, Color::blueColor(), "subview over its superview"},
        {{30, 40}, Color::redColor(), "background"},
        {{70, 20}, Color::whiteColor(), "hidden view"},
        {{100, 20}, Color(0.5, 0.5, 0.5, 1), "half alpha black on white"},
        {{60.5, 50}, Color::blackColor(), "border"},
        {{70, 50}, Color::whiteColor(), "inside the border"},
        {{25, 65}, Color::greenColor(), "start of the ring at the top"},
        {{32.07, 67.93}, Color::greenColor(), "an eighth of the way round"},
        {{25, 85}, Color::whiteColor(), "bottom of the ring, past the stroke end"},
        {{15, 75}, Color::whiteColor(), "past the stroke end"},
    };
    // Each channel may differ by up to 3/255, which absorbs rounding from blending and edge
    // smoothing.
    for (auto& p : probes) EXPECT_TRUE(canvas->colorAt(p.at).near(p.expected, 3.0 / 255)) << p.what;
    // The gradient runs horizontally from red at the left to blue at the right of the 20-point
    // view at x = 90. Samples half a point in from each edge should be close to pure red and pure
    // blue.
    Color left = canvas->colorAt({90.5, 50}), right = canvas->colorAt({109.5, 50});
    EXPECT_GT(left.red(), 0.9);
    EXPECT_GT(right.blue(), 0.9);
    EXPECT_LT(darkest(*canvas, label->frame()), 0.3) << "label text drawn";
    // The label text must reach below 0.3 brightness. The placeholder must lie between 0.5 and
    // 0.95, that is, drawn but lighter than ordinary text.
    double placeholder = darkest(*canvas, field->frame());
    EXPECT_LT(placeholder, 0.95) << "placeholder drawn";
    EXPECT_GT(placeholder, 0.5) << "in grey";

    // The file holds the same pixels.
    auto path = (std::filesystem::path(sandbox()) / "tree.png").string();
    // snapshot writes the same scale-2 rendering to the file, so the image width is 120 points × 2
    // = 240 pixels.
    ASSERT_TRUE(snapshot(root, path, 2));
    auto image = gfx::Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 240);
    EXPECT_EQ(image->pixelAt(60, 80), canvas->pixelAt(60, 80));
    // snapshot returns false for a view created with no frame.
    EXPECT_FALSE(snapshot(View::create(), path));
}

} // namespace
