/*
 * Checks the view frame helpers in ext. Each setter changes one part of a frame and keeps the
 * rest, and each getter reads one edge, center or size. The screen-position helpers add frame
 * origins up the superview chain, with or without scroll offsets. findFirstResponder looks through
 * a view and its subviews for the one that holds focus.
 */
#include <functional>

#include "Tool/Category/UIView/UIView+BFExtension.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

class UIViewBFExtensionTest : public harness::HarvestTest {};

// Every case starts from a fresh 10,20,30,40 frame, so one setter's result cannot leak into the
// next. The edge and center setters keep the size and move the origin: setRight to 100 gives x =
// 100 - 30 = 70, and setCenterX to 100 gives x = 100 - 30/2 = 85.
TEST_F(UIViewBFExtensionTest, SettersReplaceOnePartOfTheFrame) {
    struct Case {
        const char* name;
        std::function<void(View&)> set;
        Rect expected;
    } cases[] = {
        {"setLeft", [](View& v) { ext::setLeft(v, 100); }, Rect(100, 20, 30, 40)},
        {"setTop", [](View& v) { ext::setTop(v, 100); }, Rect(10, 100, 30, 40)},
        {"setRight", [](View& v) { ext::setRight(v, 100); }, Rect(70, 20, 30, 40)},
        {"setBottom", [](View& v) { ext::setBottom(v, 100); }, Rect(10, 60, 30, 40)},
        {"setCenterX", [](View& v) { ext::setCenterX(v, 100); }, Rect(85, 20, 30, 40)},
        {"setCenterY", [](View& v) { ext::setCenterY(v, 100); }, Rect(10, 80, 30, 40)},
        {"setWidth", [](View& v) { ext::setWidth(v, 100); }, Rect(10, 20, 100, 40)},
        {"setHeight", [](View& v) { ext::setHeight(v, 100); }, Rect(10, 20, 30, 100)},
        {"setOrigin", [](View& v) { ext::setOrigin(v, {1, 2}); }, Rect(1, 2, 30, 40)},
        {"setSize", [](View& v) { ext::setSize(v, {5, 6}); }, Rect(10, 20, 5, 6)},
    };
    for (auto& c : cases) {
        auto v = View::create(Rect(10, 20, 30, 40));
        c.set(*v);
        EXPECT_EQ(v->frame(), c.expected) << c.name;
    }
    // The getters read the same starting frame: right = 10 + 30 = 40, bottom = 20 + 40 = 60,
    // centerX = 10 + 15 = 25, centerY = 20 + 20 = 40.
    auto v = View::create(Rect(10, 20, 30, 40));
    EXPECT_EQ(ext::left(*v), 10);
    EXPECT_EQ(ext::top(*v), 20);
    EXPECT_EQ(ext::right(*v), 40);
    EXPECT_EQ(ext::bottom(*v), 60);
    EXPECT_EQ(ext::centerX(*v), 25);
    EXPECT_EQ(ext::centerY(*v), 40);
    EXPECT_EQ(ext::width(*v), 30);
    EXPECT_EQ(ext::height(*v), 40);
    EXPECT_EQ(ext::origin(*v), (Point{10, 20}));
    EXPECT_EQ(ext::size(*v), (Size{30, 40}));
}

// A stand-in for a scroll view: its content offset is its bounds origin.
struct Scroller : View {
    using View::View;
    bool isScrollView() const override { return true; }
};

// The tt variants ignore scroll offsets and the screenView variants subtract them. For y that is
// 100 + 50 = 150 raw and 150 - 30 = 120 scrolled; for x it is 5 + 7 = 12 raw and 12 - 3 = 9
// scrolled.
TEST_F(UIViewBFExtensionTest, ScreenPositionsAddUpTheChain) {
    auto root = View::create(Rect(0, 0, 375, 667));
    auto scroller = std::make_shared<Scroller>(Rect(5, 100, 375, 300));
    auto view = View::create(Rect(7, 50, 10, 10));
    root->addSubview(scroller);
    scroller->addSubview(view);
    scroller->setBounds(Rect(3, 30, 375, 300));  // scrolled down by 30
    EXPECT_EQ(ext::ttScreenY(*view), 150);
    EXPECT_EQ(ext::screenViewY(*view), 120);
    EXPECT_EQ(ext::ttScreenX(*view), 12);
    EXPECT_EQ(ext::screenViewX(*view), 9);
    EXPECT_EQ(ext::screenFrame(*view), Rect(9, 120, 10, 10));
    // The view's own offset counts when it is a scroll view itself.
    EXPECT_EQ(ext::screenViewY(*scroller), 70);
}

// Nothing is focused at first, so the search yields null. The group holds only the first field, so
// it finds nothing while the second field is focused. The search also counts the view it starts
// from, as the last check on the first field shows.
TEST_F(UIViewBFExtensionTest, FindFirstResponderSearchesDepthFirst) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    auto group = View::create();
    auto first = TextField::create(), second = TextField::create();
    window->addSubview(group);
    group->addSubview(first);
    window->addSubview(second);
    EXPECT_EQ(ext::findFirstResponder(*window), nullptr);
    second->becomeFirstResponder();
    EXPECT_EQ(ext::findFirstResponder(*window), second);
    EXPECT_EQ(ext::findFirstResponder(*group), nullptr);
    first->becomeFirstResponder();
    EXPECT_EQ(ext::findFirstResponder(*window), first);
    EXPECT_EQ(ext::findFirstResponder(*first), first);
}

} // namespace
