/*
 * Drives the nine-node gesture pad and its small thumbnail through simulated touches, pixel reads
 * and direct calls. PadTest builds a pad on a newly shown window with a PathRecorder as its
 * delegate, so each finished gesture appends one string of node indices. Helpers turn node centres
 * into the points that TouchSequence and UIDriver work in. A selection lasts across touches until
 * resetDrawView, so tests with several gestures either reset first or rely on that carry-over.
 * ThumbnailTest needs no window: it checks that a pattern shows only after the first layout, and
 * how setTrackArray, errorShow and resetTrackingState change the node images.
 */
#include <memory>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/gesture/HVWLockView.h"
#include "account/gesture/SmallHVWLockView.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace {

// Keeps every path the pad reports, in order, so a test can check both how many gestures ended and
// what each one produced.
class PathRecorder : public HVWLockViewDelegate {
public:
    std::vector<std::string> paths;
    void didFinishedWithPath(HVWLockView&, const std::string& path) override { paths.push_back(path); }
};

// Colours compared with a little room for antialiasing.
bool near(const gfx::Color& a, const gfx::Color& b) {
    // Each channel may differ by less than 0.12, and the sampled pixel must be more than half
    // opaque, so a faint antialiased stroke edge does not count as the colour.
    auto close = [](double x, double y) { return std::abs(x - y) < 0.12; };
    return close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue()) && a.alpha() > 0.5;
}

// A null image gives the empty name, so a comparison with an expected image name fails instead of
// dereferencing null.
std::string imageName(const gfx::ImagePtr& image) { return image ? image->name() : ""; }


// A square pad, as its screens make it, on a shown window.
class PadTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        makePad();
    }
    void TearDown() override {
        pad.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    void makePad() {
        // The pad side scales with screen width at 280/375. On a 375-point screen that is 280
        // points, placed at x = (375 − 280) / 2 = 47.5 and y = 100.
        const double w = gfx::Screen::main()->size().width, side = w * 280 / 375;
        window = ui::Window::create();
        window->makeKeyAndVisible();
        pad = HVWLockView::create(ui::Rect((w - side) / 2, 100, side, side));
        recorder = std::make_shared<PathRecorder>();
        // Each call makes a new window, pad and recorder and replaces the earlier ones, so a
        // rebuilt pad never reports into an older recorder.
        pad->delegate = recorder;
        window->addSubview(pad);
        // Lays out now so node frames and centres are ready before any test reads them.
        pad->layoutIfNeeded();
    }

    ui::Point centre(int node) const {
        // A null target view converts from pad coordinates into the points touches are sent at;
        // the driver test checks that UIDriver reports these same centres.
        return pad->convertPointToView(pad->node(node)->center(), nullptr);
    }
    ui::Point inPad(ui::Point p) const { return pad->convertPointToView(p, nullptr); }

    // One finger straight from node to node (no stop on the way), then up.
    void drag(const std::vector<int>& nodes) {
        ui::TouchSequence seq(window);
        // Only the touch-down is asserted. A list of one node is a tap on that node, which the
        // tests use to extend a kept selection.
        ASSERT_TRUE(seq.begin(centre(nodes.front())));
        for (size_t i = 1; i < nodes.size(); ++i) seq.move(centre(nodes[i]));
        seq.end();
    }

    // Renders the whole pad for every sample, so the colour reflects the state after the last
    // touch or call; the point is in pad coordinates.
    gfx::Color pixel(ui::Point inPadPoint) {
        auto canvas = ui::renderToCanvas(pad);
        return canvas->colorAt(inPadPoint);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<HVWLockView> pad;
    std::shared_ptr<PathRecorder> recorder;
};

// Each case starts from a reset with an empty recorder, so exactly one path must come back. A
// straight move over a skipped node inserts it: {0, 2} gives "012". A node already chosen is
// neither inserted nor re-added: {1, 0, 2} gives "102" and {0, 1, 0, 3} gives "013". A move with
// no node between its ends, such as 0 to 5, adds only the end.
TEST_F(PadTest, MovesGiveTheirPaths) {
    struct Case {
        std::vector<int> moves;
        const char* path;
    } cases[] = {
        {{0, 2}, "012"},  {{6, 2}, "642"},        {{2, 6}, "246"},  {{8, 0}, "840"},    {{3, 5}, "345"},
        {{1, 7}, "147"},  {{1, 0, 2}, "102"},     {{0, 5}, "05"},   {{1, 6}, "16"},     {{4, 0, 8}, "408"},
        {{0, 1, 0, 3}, "013"}, {{0, 1, 2, 5, 8}, "01258"},
    };
    for (const auto& c : cases) {
        pad->resetDrawView();
        recorder->paths.clear();
        drag(c.moves);
        ASSERT_EQ(recorder->paths.size(), 1u);
        EXPECT_EQ(recorder->paths.front(), c.path) << "moves starting at " << c.moves.front();
    }
    // The skip table, both ways; neighbours and node 4 insert nothing.
    EXPECT_EQ(HVWLockView::getMidIndex(0, 2), 1);
    // A result of −1 means no node is inserted; the same node at both ends also returns −1.
    EXPECT_EQ(HVWLockView::getMidIndex(7, 1), 4);
    EXPECT_EQ(HVWLockView::getMidIndex(8, 2), 5);
    EXPECT_EQ(HVWLockView::getMidIndex(6, 0), 3);
    EXPECT_EQ(HVWLockView::getMidIndex(0, 4), -1);
    EXPECT_EQ(HVWLockView::getMidIndex(4, 8), -1);
    EXPECT_EQ(HVWLockView::getMidIndex(1, 2), -1);
    EXPECT_EQ(HVWLockView::getMidIndex(0, 0), -1);
    // These agree with the drags above: false for 0 and 5, whose drag gave "05", and true for 2
    // and 6, whose drag gave "246".
    EXPECT_FALSE(HVWLockView::whetherSkipWithFirst(0, 5));
    EXPECT_TRUE(HVWLockView::whetherSkipWithFirst(2, 6));
}

// The finger runs 2 points inside the top edge, so it crosses no node and lift-off reports the
// empty string.
TEST_F(PadTest, ALiftOffOnNoNodeReportsTheEmptyPathAndTheSelectionStaysUntilAReset) {
    ui::TouchSequence seq(window);
    ASSERT_TRUE(seq.begin(inPad({2, 2})));  // a corner between no nodes
    seq.move(inPad({pad->bounds().width() - 2, 2}));
    seq.end();
    ASSERT_EQ(recorder->paths, std::vector<std::string>{""});

    // No reset comes before this drag, yet it reports only "01", because the empty selection left
    // before it had nothing to carry over.
    drag({0, 1});
    EXPECT_EQ(recorder->paths.back(), "01");
    // Without a reset a new touch carries on with the old selection.
    drag({4});
    EXPECT_EQ(recorder->paths.back(), "014");
}

// The inner scope ends the cancelled sequence before the follow-up drag starts its own.
TEST_F(PadTest, ACancelledTouchReportsNothingAndKeepsTheSelection) {
    {
        ui::TouchSequence seq(window);
        ASSERT_TRUE(seq.begin(centre(0)));
        seq.move(centre(1));
        seq.cancel();
    }
    EXPECT_TRUE(recorder->paths.empty());
    // Both nodes touched before the cancel stay selected, so the later tap on node 2 completes
    // "012", and that is the only report.
    ASSERT_EQ(pad->selectedButtons().size(), 2u);
    EXPECT_TRUE(pad->node(1)->isSelected());
    drag({2});
    EXPECT_EQ(recorder->paths, std::vector<std::string>{"012"});
}

TEST_F(PadTest, NodesSitOnTheWidthBasedGridOfEachScreen) {
    // The loop ends at 414 points, so the nodeSide check after it expects 414 × 64 / 375 = 70.656.
    for (double w : {320.0, 375.0, 414.0}) {
        // Each width is paired with its screen height; only the width feeds the grid.
        gfx::Screen::main()->setSize({w, w == 320 ? 568.0 : w == 375 ? 667.0 : 736.0});
        // Hiding the previous window before makePad leaves only the new pad's window shown.
        window->setHidden(true);
        makePad();
        // At 320 points: s = 54.613, side = 238.933 and m = (238.933 − 163.84) / 4 = 18.773, so
        // node 4 sits at 18.773 + 54.613 + 18.773 = 92.16 on both axes.
        const double s = w * 64 / 375, side = w * 280 / 375, m = (side - 3 * s) / 4;
        ASSERT_EQ(pad->subviews().size(), 9u);
        for (int i = 0; i < 9; ++i) {
            auto node = pad->node(i);
            ASSERT_TRUE(node);
            EXPECT_EQ(node->tag(), i);
            // Nodes ignore touches themselves; each one's touchFrame must coincide with its frame.
            EXPECT_FALSE(node->isUserInteractionEnabled());
            const ui::Rect expected(m + (i % 3) * (s + m), m + (i / 3) * (s + m), s, s);
            EXPECT_NEAR(node->frame().x(), expected.x(), 1e-9) << w << " node " << i;
            EXPECT_NEAR(node->frame().y(), expected.y(), 1e-9) << w << " node " << i;
            EXPECT_NEAR(node->frame().width(), s, 1e-9);
            EXPECT_NEAR(node->touchFrame.x(), expected.x(), 1e-9);
            EXPECT_NEAR(node->touchFrame.height(), s, 1e-9);
        }
    }
    // At 375 points: 64-point nodes 22 points apart.
    EXPECT_NEAR(HVWLockView::nodeSide(), 414.0 * 64 / 375, 1e-9);
}

TEST_F(PadTest, TheLineFollowsTheFingerThenTakesTheErrorLookAndAResetClearsIt) {
    const gfx::Color blue = ext::colorWithHEX(0x1889CD), red = ext::colorWithHEX(0xF84A56);
    auto c0 = pad->node(0)->center(), c1 = pad->node(1)->center(), c4 = pad->node(4)->center();
    // Between the rings of nodes 0 and 1, on the line.
    const ui::Point between{(c0.x + c1.x) / 2, c0.y};
    // Before any touch nothing blue is drawn here, so a later blue reading can only come from the
    // line.
    EXPECT_FALSE(near(pixel(between), blue));

    ui::TouchSequence seq(window);
    ASSERT_TRUE(seq.begin(centre(0)));
    seq.move(centre(1));
    const ui::Point finger{c1.x, c1.y + (c4.y - c1.y) / 2};  // half way down to node 4
    seq.move(inPad(finger));
    // In mid-gesture theEnd is false, and the stroke runs on from node 1 toward the finger.
    EXPECT_FALSE(pad->theEnd());
    EXPECT_TRUE(near(pixel(between), blue));
    EXPECT_TRUE(near(pixel({c1.x, (c1.y + 32 + finger.y) / 2}), blue));  // runs on to the finger
    seq.end();
    // After lift-off the segment to the finger is dropped and the segment from 0 to 1 remains.
    // Only chosen nodes show the highlighted image.
    EXPECT_TRUE(pad->theEnd());
    EXPECT_FALSE(near(pixel({c1.x, (c1.y + 32 + finger.y) / 2}), blue));  // stops at the last node
    EXPECT_TRUE(near(pixel(between), blue));
    EXPECT_EQ(imageName(pad->node(0)->currentBackgroundImage()), "gesture_node_highlighted");
    EXPECT_EQ(imageName(pad->node(4)->currentBackgroundImage()), "gesture_node_normal");

    // errorDrawView turns the kept line red and gives the selected nodes the error image, without
    // clearing the selection.
    pad->errorDrawView();
    EXPECT_EQ(pad->strokeColor(), red);
    EXPECT_TRUE(near(pixel(between), red));
    EXPECT_EQ(imageName(pad->node(1)->currentBackgroundImage()), "gesture_node_error");
    EXPECT_EQ(pad->selectedButtons().size(), 2u);

    // resetDrawView clears the selection and the line and returns the stroke to blue. The
    // selected-state image is highlighted again, so the next gesture draws normally.
    pad->resetDrawView();
    EXPECT_TRUE(pad->selectedButtons().empty());
    EXPECT_EQ(pad->strokeColor(), blue);
    EXPECT_FALSE(near(pixel(between), blue));
    EXPECT_FALSE(near(pixel(between), red));
    for (int i : {0, 1}) {
        EXPECT_FALSE(pad->node(i)->isSelected());
        EXPECT_EQ(imageName(pad->node(i)->backgroundImageForState(ui::ControlStateSelected)),
                  "gesture_node_highlighted");
    }
}

TEST_F(PadTest, TheDriverFindsTheNodesByTheirPictures) {
    // UIDriver finds the nodes from the images on screen. drawPattern and the "pattern" command
    // each give one path through the delegate.
    auto nodes = harness::UIDriver::gesturePadNodes();
    ASSERT_EQ(nodes.size(), 9u);
    EXPECT_EQ(nodes[5].x, centre(5).x);
    EXPECT_EQ(nodes[5].y, centre(5).y);
    ASSERT_TRUE(harness::UIDriver::drawPattern({6, 3, 0, 1, 2}));
    EXPECT_EQ(recorder->paths, std::vector<std::string>{"63012"});
    pad->resetDrawView();
    EXPECT_EQ(harness::UIDriver::run("pattern 8 4"), "ok: pattern 8 4\n");
    EXPECT_EQ(recorder->paths.back(), "84");

    // A hidden pad shows no node images, so the driver finds none and refuses to draw.
    pad->setHidden(true);
    EXPECT_TRUE(harness::UIDriver::gesturePadNodes().empty());
    EXPECT_FALSE(harness::UIDriver::drawPattern({0, 1, 2}));
}

class ThumbnailTest : public harness::HarvestTest {};

TEST_F(ThumbnailTest, ShowsAPatternOnlyAfterItsFirstLayoutAndTakesTheErrorLook) {
    // On a 60-point thumbnail the nodes are 14 points wide: m = (60 − 42) × 0.25 = 4.5, so node 4
    // lands at 4.5 + 4.5 + 14 = 23 on both axes.
    auto thumb = SmallHVWLockView::create(ui::Rect(0, 0, 60, 60));
    ASSERT_EQ(thumb->subviews().size(), 9u);
    // The nine nodes exist from creation, but buttonArray stays empty until the first layout, and
    // a pattern set before then selects no node.
    EXPECT_TRUE(thumb->buttonArray().empty());
    thumb->setTrackArray({0, 1, 2});
    EXPECT_FALSE(thumb->node(0)->isSelected());  // no nodes listed before the layout

    thumb->layoutIfNeeded();
    ASSERT_EQ(thumb->buttonArray().size(), 9u);
    const double m = (60 - 42) * 0.25;
    EXPECT_EQ(thumb->node(4)->frame(), ui::Rect(m + m + 14, m + m + 14, 14, 14));
    thumb->setTrackArray({0, 4, 8});
    // With {0, 4, 8}, exactly the indices divisible by 4 are selected.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(thumb->node(i)->isSelected(), i % 4 == 0) << i;

    // errorShow gives the selected nodes the error image and leaves unselected nodes with the
    // normal one.
    thumb->errorShow();
    EXPECT_EQ(imageName(thumb->node(4)->currentBackgroundImage()), "little_hight_error");
    EXPECT_EQ(imageName(thumb->node(1)->currentBackgroundImage()), "little_normal");

    thumb->setTrackArray({1, 2});  // replaces the pattern and its error look
    EXPECT_FALSE(thumb->node(4)->isSelected());
    EXPECT_EQ(imageName(thumb->node(4)->backgroundImageForState(ui::ControlStateSelected)), "little_high");
    EXPECT_EQ(imageName(thumb->node(2)->currentBackgroundImage()), "little_high");

    // resetTrackingState drops the stored pattern, so trackArray tests false, and deselects all
    // nine nodes.
    thumb->resetTrackingState();
    EXPECT_FALSE(thumb->trackArray());
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(thumb->node(i)->isSelected());
}

} // namespace
