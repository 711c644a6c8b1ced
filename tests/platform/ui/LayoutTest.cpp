/*
 * Exercises constraint-based layout: visual-format strings, and edge, centre and size constraints
 * with constants and multipliers. It also covers priorities, inequalities, transformed views,
 * animated layout changes with the order their completions arrive, and views built by registered
 * interface-file builders. Each test starts from a 375 by 667 root with one unconstrained child.
 * pin() creates and activates an equality v.a = m × to.b + k.
 */
#include <cmath>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

using A = LayoutAttribute;
using R = LayoutRelation;

class LayoutTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        root = View::create(Rect(0, 0, 375, 667));
        child = View::create();
        root->addSubview(child);
    }
    // The constant k comes before the multiplier m here, but after it in constraintWithItem.
    LayoutConstraintPtr pin(const ViewPtr& v, A a, const ViewPtr& to, A b, double k = 0, double m = 1) {
        auto c = LayoutConstraint::constraintWithItem(v, a, R::Equal, to, b, m, k);
        c->setActive(true);
        return c;
    }
    ViewPtr root, child;
};

TEST_F(LayoutTest, VisualFormatsPinToTheSuperview) {
    std::map<std::string, ViewPtr> views{{"view", child}};
    auto h = LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, views);
    auto v = LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view]-0-|", {}, views);
    // A format pinned at both ends yields one constraint per edge, two in all.
    ASSERT_EQ(h.size(), 2u);
    ASSERT_EQ(v.size(), 2u);
    root->addConstraints(h);
    root->addConstraints(v);
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(0, 0, 375, 667));
    // The same constraints follow the root's new size on the next layout pass.
    root->setFrame(Rect(0, 0, 320, 480));
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(0, 0, 320, 480));

    // Spacing, sizes, metrics and a second view.
    auto other = View::create();
    root->addSubview(other);
    std::map<std::string, ViewPtr> two{{"a", child}, {"b", other}};
    root->removeConstraints(h);
    root->removeConstraints(v);
    // Horizontally there is a margin of 15, a is 100 wide and the gap metric is 10, so b starts at
    // 125 and stops 15 short of 320, making it 180 wide.
    root->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|-15-[a(100)]-gap-[b]-15-|", {{"gap", 10}}, two));
    root->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|-20-[a(44)]", {}, two));
    // b(==a) ties b's height to a's, which is 44.
    root->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|-20-[b(==a)]", {}, two));
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(15, 20, 100, 44));
    EXPECT_EQ(other->frame(), Rect(125, 20, 320 - 15 - 125, 44));

    // A malformed format or an unknown view name yields an empty list, not partial constraints.
    for (auto bad : {"H:|-[missing]-|", "H:|-0-[a", "X:[a]", "H:|-(>=)-[a]"})
        EXPECT_TRUE(LayoutConstraint::constraintsWithVisualFormat(bad, {}, two).empty()) << bad;
    // A bare dash between two views uses a spacing of 8, which the test expects on the constraint
    // at index 1.
    EXPECT_EQ(LayoutConstraint::constraintsWithVisualFormat("H:|-[a]-[b]-|", {}, two)[1]->constant(), 8);
}

TEST_F(LayoutTest, PinnedSubviewNeverResizesItsContainer) {
    // A screen's view holds a table pinned to its edges; laying out the
    // window above must leave the screen's view alone.
    child->setFrame(Rect(0, 64, 375, 603));
    auto table = View::create();
    child->addSubview(table);
    std::map<std::string, ViewPtr> views{{"view", table}};
    child->addConstraints(LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, views));
    child->addConstraints(LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view]-0-|", {}, views));
    // Both levels are marked, so the pass covers the child too; the child's frame must stay as set
    // by hand while its table fills it.
    root->setNeedsLayout();
    child->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(0, 64, 375, 603));
    EXPECT_EQ(table->frame(), Rect(0, 0, 375, 603));
}

TEST_F(LayoutTest, EdgesCentresSizesAndMultipliers) {
    auto other = View::create();
    root->addSubview(other);
    pin(child, A::CenterX, root, A::CenterX);
    // Width = 0.5 × 375 − 40 = 147.5.
    pin(child, A::Width, root, A::Width, -40, 0.5);
    pin(child, A::Height, nullptr, A::NotAnAttribute, 60);
    pin(child, A::Top, root, A::Top, 100);
    // other hangs below child, trailing edge to the superview's (other as second item).
    pin(other, A::Top, child, A::Bottom, 8);
    pin(other, A::Leading, child, A::Leading);
    pin(root, A::Trailing, other, A::Trailing, 20);
    // other's height is half its own width.
    pin(other, A::Height, other, A::Width, 0, 0.5);
    root->layoutIfNeeded();
    // child is centred, so x = (375 − 147.5) / 2 = 113.75, its top is 100 and it is 60 high.
    EXPECT_EQ(child->frame(), Rect((375 - 147.5) / 2, 100, 147.5, 60));
    double left = (375 - 147.5) / 2;
    // other's top is child's bottom, 160, plus 8, which is 168. Its trailing edge sits 20 inside
    // 375, at 355, so its width is 355 − 113.75 = 241.25 and its height is half of that.
    EXPECT_EQ(other->frame(), Rect(left, 168, 355 - left, (355 - left) / 2));

    // Inequalities clamp sizes; a weaker equality gives way to a required one.
    auto label = Label::create();
    label->setText("Wide enough text");
    root->addSubview(label);
    pin(label, A::Left, root, A::Left, 10);
    pin(label, A::Top, root, A::Top, 10);
    // Less-than-or-equal caps the label at 50 wide, even though its text wants more.
    auto narrow = LayoutConstraint::constraintWithItem(label, A::Width, R::LessThanOrEqual, nullptr,
                                                       A::NotAnAttribute, 1, 50);
    narrow->setActive(true);
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame().width(), 50);
    EXPECT_EQ(label->frame().height(), label->intrinsicContentSize().height) << "height from the text";
    auto weak = LayoutConstraint::constraintWithItem(label, A::Height, R::Equal, nullptr, A::NotAnAttribute, 1, 5);
    weak->setPriority(LayoutPriority::DefaultLow);
    auto strong = LayoutConstraint::constraintWithItem(label, A::Height, R::Equal, nullptr, A::NotAnAttribute, 1, 30);
    // The two height equalities conflict; the required 30 wins over the low-priority 5.
    LayoutConstraint::activateConstraints({weak, strong});
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame().height(), 30);
    LayoutConstraint::deactivateConstraints({strong});
    EXPECT_FALSE(strong->isActive());
    root->layoutIfNeeded();
    // With the required one gone, the weaker height of 5 applies.
    EXPECT_EQ(label->frame().height(), 5);
}

TEST_F(LayoutTest, ATurnedChildIsPlacedByItsCentreAndKeepsItsOwnSize) {
    auto ring = View::create();
    root->addSubview(ring);
    pin(child, A::CenterX, root, A::CenterX);
    pin(child, A::CenterY, root, A::CenterY);
    pin(child, A::Width, nullptr, A::NotAnAttribute, 100);
    pin(child, A::Height, nullptr, A::NotAnAttribute, 100);
    pin(ring, A::CenterX, child, A::CenterX);
    pin(ring, A::CenterY, child, A::CenterY);
    pin(ring, A::Width, nullptr, A::NotAnAttribute, 40);
    pin(ring, A::Height, nullptr, A::NotAnAttribute, 40);
    root->layoutIfNeeded();
    // The transforms are set after the first layout; the later pass must keep the bounds sizes and
    // move only the centres.
    child->setTransform(AffineTransform::rotation(M_PI / 3));
    ring->setTransform(AffineTransform::rotation(-M_PI / 4));
    root->setFrame(Rect(0, 0, 320, 568));
    root->layoutIfNeeded();
    EXPECT_EQ(child->bounds().size, Size(100, 100));
    EXPECT_EQ(ring->bounds().size, Size(40, 40));
    // The new 320 by 568 root puts the centre at 160, 284 for both views, since ring is centred on
    // child.
    EXPECT_NEAR(child->center().x, 160, 1e-9);
    EXPECT_NEAR(child->center().y, 284, 1e-9);
    EXPECT_NEAR(ring->center().x, 160, 1e-9);
    EXPECT_NEAR(ring->center().y, 284, 1e-9);
    // The b term of a −π/4 rotation is −sin(π/4); layout leaves the transform untouched.
    EXPECT_NEAR(ring->transform().b, -std::sin(M_PI / 4), 1e-12);
}

TEST_F(LayoutTest, ConstantChangesAnimateToTheirFinalFrames) {
    pin(child, A::Leading, root, A::Leading);
    pin(child, A::Trailing, root, A::Trailing);
    pin(child, A::Top, root, A::Top, 42);
    auto height = pin(child, A::Height, nullptr, A::NotAnAttribute, 0);
    root->layoutIfNeeded();
    EXPECT_EQ(child->frame(), Rect(0, 42, 375, 0));

    // Changing the constant marks for layout; layoutIfNeeded applies it.
    height->setConstant(111);
    EXPECT_TRUE(root->needsLayout());
    EXPECT_EQ(child->frame().height(), 0);

    const double start = fnd::Clock::shared().now();
    std::vector<std::string> done;
    // layoutIfNeeded inside the block records the change as an animation, while the frame itself
    // jumps to its final value.
    View::animateWithDuration(0.35, [&] { root->layoutIfNeeded(); },
                              [&](bool finished) {
                                  done.push_back("open " + std::to_string(finished) + " @" +
                                                 std::to_string(std::lround((fnd::Clock::shared().now() - start) * 100)));
                              });
    EXPECT_EQ(child->frame(), Rect(0, 42, 375, 111)) << "the model value is final at once";
    EXPECT_TRUE(child->hasAnimations());
    // A 0.05 delay plus 0.1 of duration ends the fade at 0.15, so it is unfinished at 0.14 and
    // done by 0.16.
    View::animateWithDuration(0.1, 0.05, AnimationOptions{}, [&] { child->setAlpha(0.5); },
                              [&](bool finished) { done.push_back("fade " + std::to_string(finished)); });
    View::animateWithDuration(0.5, 0, 0.8, 0.3, AnimationOptions{},
                              [&] { child->setTransform(AffineTransform::scaling(1.1, 1.1)); },
                              [&](bool) { done.push_back("spring"); });
    runFor(0.14);
    EXPECT_TRUE(done.empty());
    runFor(0.02);
    EXPECT_EQ(done, (std::vector<std::string>{"fade 1"}));
    runFor(1);
    // The layout animation ends at 0.35, shown as 35 hundredths, and the spring ends at 0.5, both
    // within the following second.
    EXPECT_EQ(done, (std::vector<std::string>{"fade 1", "open 1 @35", "spring"}));
    EXPECT_FALSE(child->hasAnimations());
    EXPECT_EQ(child->alpha(), 0.5);

    // Removed animations report "not finished" on a later turn.
    done.clear();
    View::animateWithDuration(1, [&] { child->setBackgroundColor(Color::redColor()); },
                              [&](bool finished) { done.push_back(finished ? "yes" : "no"); });
    View::animateWithDuration(1, [] {}, [&](bool finished) { done.push_back(finished ? "other" : "?"); });
    // removeAllAnimations does not call the completion itself; the background animation reports
    // false on a later run-loop turn, while the empty block's completion still waits for its full
    // second.
    child->layer()->removeAllAnimations();
    EXPECT_TRUE(done.empty());
    runUntilIdle();
    EXPECT_EQ(done, (std::vector<std::string>{"no"}));
    runFor(1);
    EXPECT_EQ(done, (std::vector<std::string>{"no", "other"}));
    // performWithoutAnimation runs its block outside any animation block.
    View::performWithoutAnimation([&] { EXPECT_FALSE(View::inAnimationBlock()); });
}

// Counts awakeFromNib calls and records the title outlet's text at that moment, showing whether
// outlets are set before awakening.
class NibView : public View {
public:
    std::shared_ptr<Label> titleLabel;  // outlet
    int awakened = 0;
    std::string titleAtAwake;
    void awakeFromNib() override {
        ++awakened;
        titleAtAwake = titleLabel ? titleLabel->text() : "(none)";
    }
};

TEST_F(LayoutTest, InterfaceFilesBuildOutletsThenAwaken) {
    // The builder registered under this name sets the frame and the outlet; loadView runs it and
    // then calls awakeFromNib once.
    InterfaceFile::registerView<NibView>("NibView", [](NibView& v) {
        v.setFrame(Rect(0, 0, 200, 44));
        v.titleLabel = Label::create(Rect(15, 0, 100, 44));
        v.titleLabel->setText("标题");
        v.addSubview(v.titleLabel);
    });
    auto loaded = InterfaceFile::loadView<NibView>("NibView");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->awakened, 1);
    EXPECT_EQ(loaded->titleAtAwake, "标题");
    EXPECT_EQ(loaded->subviews().size(), 1u);
    // A view made directly is never awakened.
    auto plain = std::make_shared<NibView>();
    EXPECT_EQ(plain->awakened, 0);
    EXPECT_EQ(InterfaceFile::loadView<NibView>("Missing"), nullptr);
    // Loading a registered name as a different view type gives null.
    EXPECT_EQ(InterfaceFile::loadView<Label>("NibView"), nullptr);
}

} // namespace
