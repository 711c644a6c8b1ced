/*
 * Tests the view tree: subview order and ownership, move callbacks, geometry, coordinate
 * conversion, hit testing, autoresizing, deferred layout, sizeToFit and touch forwarding. Probe
 * overrides the move and layout hooks to append named entries to a shared log, so tests can
 * compare the exact order of callbacks. The layout test drives the run loop with runUntilIdle to
 * make deferred layout passes happen.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

// Records its move callbacks and layout passes.
class Probe : public View {
public:
    // The probe does not own log_, so the caller's vector must outlive it. Each entry is prefixed
    // with the probe's name, and "set"/"nil" records whether the argument was non-null.
    explicit Probe(std::string name, std::vector<std::string>* log) : View(Rect()), name_(std::move(name)), log_(log) {}
    void willMoveToSuperview(const ViewPtr& s) override { log_->push_back(name_ + ".willSuper:" + (s ? "set" : "nil")); }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didSuper"); }
    void willMoveToWindow(const std::shared_ptr<Window>& w) override {
        log_->push_back(name_ + ".willWindow:" + (w ? "set" : "nil"));
    }
    // This reads window() rather than an argument, so it logs the state after the move.
    void didMoveToWindow() override { log_->push_back(name_ + ".didWindow:" + (window() ? "set" : "nil")); }
    void layoutSubviews() override { log_->push_back(name_ + ".layout"); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class ViewTreeTest : public harness::HarvestTest {};

TEST_F(ViewTreeTest, OrderingAndOwnership) {
    auto root = View::create(Rect(0, 0, 100, 100));
    auto a = View::create(), b = View::create(), c = View::create();
    root->addSubview(a);
    root->addSubview(b);
    // Index 0 is the back of the order, so c goes first. bringSubviewToFront then moves a view to
    // the end, and sendSubviewToBack to the start.
    root->insertSubview(c, 0);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    root->bringSubviewToFront(c);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    root->sendSubviewToBack(b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, a, c}));
    // From the order b, a, c, b moves to just above a, giving a, b, c.
    root->insertSubviewAboveSubview(b, a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{a, b, c}));
    root->insertSubviewBelowSubview(c, a);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    // Moving to another superview leaves the old one; a cycle is refused.
    a->addSubview(b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a}));
    EXPECT_EQ(b->superview(), a);
    // b is a's child and a is root's, so adding root under b would form a cycle. The call is
    // refused, and root keeps no superview.
    b->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);
    b->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), b);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
    // The superview is held weakly, subviews strongly.
    std::weak_ptr<View> weakRoot = root;
    std::weak_ptr<View> weakB = b;
    // Once the local handles are dropped, nothing holds root, so it dies and a loses its
    // superview. b survives because a still holds it, until a goes too.
    b.reset();
    root.reset();
    EXPECT_TRUE(weakRoot.expired());
    EXPECT_FALSE(weakB.expired()) << "kept by its superview";
    EXPECT_EQ(a->superview(), nullptr);
    a.reset();
    EXPECT_TRUE(weakB.expired());
}

// c's superview does not change when parent joins the window, so c gets only the window callbacks.
// The order is: the moved view's will-callbacks, then window callbacks down the subtree, then the
// did-callbacks in the same order.
TEST_F(ViewTreeTest, MoveCallbacksReachTheWholeSubtree) {
    std::vector<std::string> log;
    auto window = Window::create();
    auto parent = std::make_shared<Probe>("p", &log);
    auto child = std::make_shared<Probe>("c", &log);
    parent->addSubview(child);
    EXPECT_EQ(log, (std::vector<std::string>{"c.willSuper:set", "c.didSuper"}));
    log.clear();
    window->addSubview(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p.willSuper:set", "p.willWindow:set", "c.willWindow:set", "p.didSuper",
                                             "p.didWindow:set", "c.didWindow:set"}));
    EXPECT_EQ(child->window(), window);
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"p.willSuper:nil", "p.willWindow:nil", "c.willWindow:nil", "p.didSuper",
                                             "p.didWindow:nil", "c.didWindow:nil"}));
    EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTreeTest, FrameBoundsCenterAndTransform) {
    auto v = View::create(Rect(10, 20, 100, 50));
    // The centre is the frame origin plus half its size: (10 + 50, 20 + 25).
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
    // Scaling about the centre (100,100) doubles the frame to 200x100 at (0,50), while bounds keep
    // the untransformed size. A quarter-turn rotation swaps the frame's width and height, and the
    // identity transform restores the frame.
    v->setTransform(AffineTransform::scaling(2, 2));
    EXPECT_EQ(v->frame(), Rect(0, 50, 200, 100));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    v->setTransform(AffineTransform::rotation(M_PI / 2));
    Rect f = v->frame();
    EXPECT_NEAR(f.width(), 50, 1e-9);
    EXPECT_NEAR(f.height(), 100, 1e-9);
    v->setTransform({});
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));
}

TEST_F(ViewTreeTest, ConvertsPointsAndRectsBetweenViews) {
    auto root = View::create(Rect(0, 0, 320, 480));
    auto a = View::create(Rect(10, 20, 200, 200));
    auto b = View::create(Rect(5, 5, 50, 50));
    auto other = View::create(Rect(100, 100, 50, 50));
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(other);
    // b's origin in root is (10 + 5, 20 + 5) = (15,25), so (1,2) maps to (16,27). other starts at
    // (100,100), so the same point in other is (−84,−73).
    EXPECT_EQ(b->convertPointToView({1, 2}, nullptr), (Point{16, 27}));
    EXPECT_EQ(b->convertPointToView({1, 2}, other), (Point{-84, -73}));
    EXPECT_EQ(other->convertPointFromView({1, 2}, b), (Point{-84, -73}));
    EXPECT_EQ(b->convertRectToView(b->bounds(), root), Rect(15, 25, 50, 50));
    EXPECT_EQ(root->convertRectFromView(b->bounds(), b), Rect(15, 25, 50, 50));
    // A scrolled superview (bounds origin) shifts its content.
    a->setBounds(Rect(0, 30, 200, 200));
    EXPECT_EQ(b->convertPointToView({0, 0}, root), (Point{15, -5}));
    // Scaling about the centre.
    a->setBounds(Rect(0, 0, 200, 200));
    // a's frame centre is (110,120). Scaling by 2 about it maps b's origin (15,25) to 110 + 2·(15
    // − 110) = −80 and 120 + 2·(25 − 120) = −70, which the expectations write as 110 − 190 and 120
    // − 190.
    a->setTransform(AffineTransform::scaling(2, 2));
    Point p = b->convertPointToView({0, 0}, root);
    EXPECT_NEAR(p.x, 110 - 190, 1e-9);
    EXPECT_NEAR(p.y, 120 - 190, 1e-9);
    Point back = b->convertPointFromView(p, root);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST_F(ViewTreeTest, HitTestingSkipsHiddenTransparentAndInertViews) {
    auto root = View::create(Rect(0, 0, 300, 300));
    auto back = View::create(Rect(0, 0, 300, 300));
    auto front = View::create(Rect(50, 50, 100, 100));
    auto inner = View::create(Rect(10, 10, 20, 20));
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);
    // inner covers 60..80 in root coordinates, so (65,65) reaches it. (55,55) is only in front,
    // (200,200) only in back, and (400,10) lies outside root.
    EXPECT_EQ(root->hitTest({65, 65}, nullptr), inner);
    EXPECT_EQ(root->hitTest({55, 55}, nullptr), front);
    EXPECT_EQ(root->hitTest({200, 200}, nullptr), back);
    EXPECT_EQ(root->hitTest({400, 10}, nullptr), nullptr);

    struct Case {
        const char* what;
        std::function<void()> apply, undo;
    } cases[] = {
        {"hidden", [&] { front->setHidden(true); }, [&] { front->setHidden(false); }},
        {"alpha below 0.01", [&] { front->setAlpha(0.009); }, [&] { front->setAlpha(1); }},
        {"no interaction", [&] { front->setUserInteractionEnabled(false); }, [&] { front->setUserInteractionEnabled(true); }},
    };
    // Each case takes front out of hit testing, so the point falls through to back. Undo restores
    // front before the next case.
    for (auto& c : cases) {
        c.apply();
        EXPECT_EQ(root->hitTest({65, 65}, nullptr), back) << c.what;
        c.undo();
    }
    front->setAlpha(0.01);
    EXPECT_EQ(root->hitTest({65, 65}, nullptr), inner) << "alpha 0.01 still takes touches";

    // Subviews outside their superview's bounds are out of reach.
    auto outside = View::create(Rect(120, 0, 30, 30));
    front->addSubview(outside);
    EXPECT_EQ(root->hitTest({180, 60}, nullptr), back);

    // A disabled control still takes the touch (and ignores it): nothing
    // below it gets it; one that takes no interaction lets it through.
    auto button = Button::create(Rect(0, 0, 40, 40));
    back->addSubview(button);
    EXPECT_EQ(root->hitTest({20, 20}, nullptr), button);
    button->setEnabled(false);
    EXPECT_EQ(root->hitTest({20, 20}, nullptr), button);
    button->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({20, 20}, nullptr), back);

    // Transforms are honoured: a view scaled up takes touches over its new area.
    inner->setTransform(AffineTransform::scaling(3, 3));
    EXPECT_EQ(root->hitTest({57, 57}, nullptr), inner);
}

// The parent grows from 100 to 200 in each direction, and the 100 extra points are shared among
// the flexible parts in proportion to their current sizes. With flexible top and bottom margins of
// 10 and 100 − 10 − 40 = 50, y moves by 100·10/60. A left margin, width and right margin of 10, 30
// and 60 take 10, 30 and 60 of the extra 100.
TEST_F(ViewTreeTest, AutoresizingFollowsTheSuperviewsSize) {
    auto parent = View::create(Rect(0, 0, 100, 100));
    struct Case {
        unsigned mask;
        Rect expected;
    } cases[] = {
        {AutoresizingNone, Rect(10, 10, 30, 40)},
        {FlexibleWidth, Rect(10, 10, 130, 40)},
        {FlexibleLeftMargin, Rect(110, 10, 30, 40)},
        {FlexibleWidth | FlexibleHeight, Rect(10, 10, 130, 140)},
        {FlexibleTopMargin | FlexibleBottomMargin, Rect(10, 10 + 100 * 10.0 / 60, 30, 40)},
        {FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin, Rect(10 + 10, 10, 30 + 30, 40)},
    };
    for (auto& c : cases) {
        // The parent is reset and a fresh child added for every case, so one case's resize never
        // carries into the next.
        parent->setFrame(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(10, 10, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 200));
        expectNear(child->frame(), c.expected);
        child->removeFromSuperview();
    }
    // Turned off on the superview: nothing moves.
    parent->setFrame(Rect(0, 0, 100, 100));
    auto child = View::create(Rect(10, 10, 30, 40));
    child->setAutoresizingMask(FlexibleWidth);
    parent->addSubview(child);
    parent->setAutoresizesSubviews(false);
    parent->setFrame(Rect(0, 0, 300, 100));
    EXPECT_EQ(child->frame(), Rect(10, 10, 30, 40));
}

TEST_F(ViewTreeTest, LayoutRunsOnALaterTurnOrWhenForced) {
    std::vector<std::string> log;
    auto parent = std::make_shared<Probe>("p", &log);
    auto child = std::make_shared<Probe>("c", &log);
    parent->addSubview(child);
    // Adding a subview schedules layout for a later run-loop turn. runUntilIdle runs it, parent
    // before child.
    runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"c.willSuper:set", "c.didSuper", "p.layout", "c.layout"}));
    log.clear();
    // Repeated requests merge into one pending pass. layoutIfNeeded runs it immediately and clears
    // it, and only parent is marked, so only parent lays out.
    parent->setNeedsLayout();
    parent->setNeedsLayout();
    EXPECT_TRUE(log.empty());
    parent->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"p.layout"}));
    runUntilIdle();
    EXPECT_EQ(log.size(), 1u) << "nothing left pending";
    log.clear();
    // A size change asks for layout; a move does not.
    child->setFrame(Rect(5, 5, 10, 10));
    child->layoutIfNeeded();
    child->setFrame(Rect(9, 9, 10, 10));
    child->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"c.layout"}));
}

TEST_F(ViewTreeTest, SizeToFitAndTouchesThroughTheChain) {
    auto label = Label::create(Rect(10, 10, 0, 0));
    label->setText("Hello");
    label->setFont(gfx::Font::systemFont(15));
    // sizeToFit keeps the origin and rounds the width up to whole points.
    label->sizeToFit();
    EXPECT_EQ(label->frame().origin, (Point{10, 10}));
    EXPECT_GT(label->frame().width(), 20);
    EXPECT_EQ(label->frame().width(), std::ceil(label->frame().width()));

    // A view that handles nothing passes touches to its superview.
    struct Sink : View {
        int began = 0, ended = 0;
        Point last;
        void touchesBegan(const TouchList&, const Event&) override { ++began; }
        void touchesEnded(const TouchList& t, const Event&) override {
            ++ended;
            last = t.front()->locationInView(self());
        }
    };
    auto root = std::make_shared<Sink>();
    root->setFrame(Rect(0, 0, 200, 200));
    auto leaf = View::create(Rect(50, 50, 20, 20));
    root->addSubview(leaf);
    EXPECT_EQ(TouchSequence::tap(root, {55, 58}), leaf);
    EXPECT_EQ(root->began, 1);
    EXPECT_EQ(root->ended, 1);
    EXPECT_EQ(root->last, (Point{55, 58}));
}

} // namespace
