/*
 * Exercises how controls handle target-action and touches. It covers deduplication of registered
 * actions, the events a button sends as a finger moves, how disabled or non-interactive controls
 * take part in hit-testing, and how tap recognisers share touches with controls. It also covers
 * per-state button appearance and value-changed reporting in switches, segmented controls, page
 * controls and bar button items. Taps are driven through TouchSequence; its tap and tapView return
 * the view the touch landed on.
 */
#include <string>
#include <vector>

#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

class ControlTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create(Rect(0, 0, 320, 480));
        button = Button::create(Rect(20, 20, 100, 40));
        window->addSubview(button);
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
};

// Counts how often an action bound to it fires; it is held by shared_ptr so actions can watch it
// through a weak_ptr.
struct Target {
    int taps = 0;
};

TEST_F(ControlTest, TargetActionIsDeduplicatedPerTargetActionAndEvent) {
    auto target = std::make_shared<Target>();
    auto other = std::make_shared<Target>();
    // Each action captures only a weak_ptr, so registration does not keep the target alive; this
    // is what lets other.reset() below drop other's entry.
    auto tap = [&](std::shared_ptr<Target> t) { return [t = std::weak_ptr<Target>(t)] { t.lock()->taps++; }; };
    button->addTarget(target, "tapped", ControlEventTouchUpInside, tap(target));
    button->addTarget(target, "tapped", ControlEventTouchUpInside, tap(target));  // same triple: ignored
    // TouchUpInside is already registered for this target and action, so only the ValueChanged
    // event is new; this gives 3 and 1 in the counts below.
    button->addTarget(target, "tapped", ControlEventTouchUpInside | ControlEventValueChanged, tap(target));
    button->addTarget(other, "tapped", ControlEventTouchUpInside, tap(other));    // another target
    button->addTarget(target, "again", ControlEventTouchUpInside, tap(target));   // another action
    // Three distinct pairs remain for TouchUpInside: target/tapped, other/tapped and target/again.
    EXPECT_EQ(button->actionCount(ControlEventTouchUpInside), 3u);
    EXPECT_EQ(button->actionCount(ControlEventValueChanged), 1u);
    // Action names come back in the order they were first added.
    EXPECT_EQ(button->actionsForTarget(target, ControlEventTouchUpInside), (std::vector<std::string>{"tapped", "again"}));

    TouchSequence::tapView(button);
    // One tap fires target's two actions and other's one, giving counts of 2 and 1.
    EXPECT_EQ(target->taps, 2);
    EXPECT_EQ(other->taps, 1);

    // A target that has gone away is skipped; removal by target and action.
    other.reset();
    // Once other has been released, its entry no longer counts, so 3 drops to 2.
    EXPECT_EQ(button->actionCount(ControlEventTouchUpInside), 2u);
    button->removeTarget(target, "again", ControlEventTouchUpInside);
    TouchSequence::tapView(button);
    // Only target/tapped is left, so one more tap moves taps from 2 to 3.
    EXPECT_EQ(target->taps, 3);

    // Anonymous callbacks cannot be compared, so each one counts.
    int anonymous = 0;
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&] { ++anonymous; });
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&] { ++anonymous; });
    TouchSequence::tapView(button);
    EXPECT_EQ(anonymous, 2);
}

TEST_F(ControlTest, TouchEventsFollowTheFinger) {
    std::vector<std::string> events;
    // Each callback appends its own name, so events records the order in which they fired.
    auto record = [&](const char* name) { return [&events, name] { events.push_back(name); }; };
    button->addTarget(nullptr, "down", ControlEventTouchDown, record("down"));
    button->addTarget(nullptr, "upIn", ControlEventTouchUpInside, record("upIn"));
    button->addTarget(nullptr, "upOut", ControlEventTouchUpOutside, record("upOut"));
    button->addTarget(nullptr, "exit", ControlEventTouchDragExit, record("exit"));
    button->addTarget(nullptr, "cancel", ControlEventTouchCancel, record("cancel"));

    TouchSequence drag(window);
    ASSERT_TRUE(drag.begin({30, 30}));
    EXPECT_TRUE(button->isHighlighted());
    drag.move({300, 400});  // far outside, beyond the slop
    EXPECT_FALSE(button->isHighlighted());
    drag.end();
    // TouchDown on begin, DragExit on leaving beyond the slop, and UpOutside on release out there.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "exit", "upOut"}));

    events.clear();
    TouchSequence near(window);
    near.begin({30, 30});
    near.move({150, 30});  // outside the bounds but within the slop
    near.end();
    // x 150 lies outside the button, which spans 20 to 120, but inside the slop, so the release
    // still counts as inside.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "upIn"}));

    events.clear();
    {
        TouchSequence interrupted(window);
        interrupted.begin({30, 30});
    }  // dropped unfinished: cancelled
    // Destroying a begun sequence before end() sends TouchCancel after the TouchDown.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "cancel"}));

    events.clear();
    button->setEnabled(false);
    // The disabled button still receives the tap, but it sends no events and does not highlight.
    EXPECT_EQ(TouchSequence::tapView(button), button);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ControlTest, ADisabledControlSwallowsItsTouches) {
    // A row under the button, with a tap recogniser and touch handlers of its own.
    struct Row : View {
        using View::View;
        int touches = 0;
        void touchesEnded(const TouchList&, const Event&) override { ++touches; }
    };
    auto row = std::make_shared<Row>(Rect(0, 200, 320, 80));
    window->addSubview(row);
    int rowTaps = 0, buttonTaps = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer&) { ++rowTaps; });
    row->addGestureRecognizer(tap);
    auto inRow = Button::create(Rect(200, 20, 100, 40));
    row->addSubview(inRow);
    inRow->addTarget(nullptr, "buy", ControlEventTouchUpInside, [&] { ++buttonTaps; });

    EXPECT_EQ(TouchSequence::tapView(inRow), inRow);
    EXPECT_EQ(buttonTaps, 1);
    inRow->setEnabled(false);
    // Even when disabled, inRow keeps the touch, so neither the row's recogniser nor its
    // touchesEnded hears it.
    EXPECT_EQ(TouchSequence::tapView(inRow), inRow);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(rowTaps, 0);
    EXPECT_EQ(row->touches, 0);
    // Beside the button the row still takes its taps.
    EXPECT_EQ(TouchSequence::tap(window, {20, 240}), row);
    EXPECT_EQ(rowTaps, 1);
    // A hidden or non-interactive control lets them through, as before.
    inRow->setUserInteractionEnabled(false);
    // With user interaction off, hit-testing passes over the button and the row beneath it
    // receives the tap.
    EXPECT_EQ(TouchSequence::tapView(inRow), row);
}

TEST_F(ControlTest, TapRecognisersYieldToControlsAndAskTheirDelegate) {
    int viewTaps = 0, buttonTaps = 0;
    auto tap = TapGestureRecognizer::create([&](GestureRecognizer& g) {
        ++viewTaps;
        EXPECT_EQ(g.state(), GestureState::Ended);
    });
    window->addGestureRecognizer(tap);
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&] { ++buttonTaps; });

    // (200, 200) is outside the button's 20..120 by 20..60 frame, so the window's recogniser
    // fires.
    TouchSequence::tap(window, {200, 200});
    EXPECT_EQ(viewTaps, 1);
    EXPECT_EQ(tap->locationInView(window), (Point{200, 200}));
    // The button fires its own action, and the window's recogniser count stays at 1.
    TouchSequence::tapView(button);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_EQ(viewTaps, 1) << "a control takes its own taps";

    // A swipe is no tap.
    TouchSequence swipe(window);
    swipe.begin({200, 200});
    // A 60-point move turns the touch into a drag, so the tap recogniser does not fire.
    swipe.move({260, 200});
    swipe.end();
    EXPECT_EQ(viewTaps, 1);

    struct Refuse : GestureRecognizerDelegate {
        // Refuses any touch whose hit view is the stored view, so taps on plain never reach the
        // recogniser.
        bool shouldReceiveTouch(GestureRecognizer&, const Touch& t) override { return t.view() != label; }
        ViewPtr label;
    };
    auto delegate = std::make_shared<Refuse>();
    auto plain = View::create(Rect(200, 300, 50, 50));
    window->addSubview(plain);
    delegate->label = plain;
    tap->setDelegate(delegate);
    TouchSequence::tapView(plain);
    EXPECT_EQ(viewTaps, 1);
    // (10, 400) hits no subview, so the delegate accepts the touch and the count reaches 2.
    TouchSequence::tap(window, {10, 400});
    EXPECT_EQ(viewTaps, 2);
    // Once disabled, the recogniser ignores the same tap and the count stays at 2.
    tap->setEnabled(false);
    TouchSequence::tap(window, {10, 400});
    EXPECT_EQ(viewTaps, 2);

    // The view under a recognised tap hears a cancel instead of an end.
    struct Counter : View {
        int ended = 0, cancelled = 0;
        void touchesEnded(const TouchList&, const Event&) override { ++ended; }
        void touchesCancelled(const TouchList&, const Event&) override { ++cancelled; }
    };
    auto counter = std::make_shared<Counter>();
    counter->setFrame(Rect(0, 100, 50, 50));
    window->addSubview(counter);
    auto own = TapGestureRecognizer::create([](GestureRecognizer&) {});
    counter->addGestureRecognizer(own);
    TouchSequence::tapView(counter);
    // A recognised tap cancels the touches in its view by default, so touchesEnded never runs and
    // touchesCancelled runs once.
    EXPECT_EQ(counter->ended, 0);
    EXPECT_EQ(counter->cancelled, 1);
    // With cancelling turned off, the view's touchesEnded runs alongside the recogniser.
    own->setCancelsTouchesInView(false);
    TouchSequence::tapView(counter);
    EXPECT_EQ(counter->ended, 1);
}

TEST_F(ControlTest, ButtonStatesFallBackToNormal) {
    auto normal = gfx::Image::withColor(Color::redColor(), {10, 10});
    auto selected = gfx::Image::withColor(Color::blueColor(), {12, 12});
    button->setTitle("登录", ControlStateNormal);
    button->setTitle("已选", ControlStateSelected);
    button->setTitleColor(Color::fromHex(0x37434F), ControlStateNormal);
    button->setTitleColor(Color::fromHex(0xA5A5A5), ControlStateDisabled);
    button->setImage(normal, ControlStateNormal);
    button->setImage(selected, ControlStateSelected);
    button->setBackgroundImage(normal, ControlStateHighlighted);

    EXPECT_EQ(button->currentTitle(), "登录");
    EXPECT_EQ(button->titleLabel()->text(), "登录");
    EXPECT_EQ(button->titleLabel()->textColor(), Color::fromHex(0x37434F));
    EXPECT_EQ(button->currentImage(), normal);
    // A background image is set only for Highlighted, so the normal state has none.
    EXPECT_EQ(button->currentBackgroundImage(), nullptr);

    button->setSelected(true);
    EXPECT_EQ(button->titleLabel()->text(), "已选");
    EXPECT_EQ(button->imageView()->image(), selected);
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "已选") << "selected|highlighted falls back to selected";
    // The highlighted background does not apply in selected plus highlighted; that state falls
    // back to Selected, which has no background image.
    EXPECT_EQ(button->currentBackgroundImage(), nullptr);
    button->setSelected(false);
    // With highlighted alone set, the highlighted background image shows.
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    button->setHighlighted(false);
    button->setEnabled(false);
    // Disabled has its own title colour, but it has no title, so the title falls back to the
    // Normal one.
    EXPECT_EQ(button->titleLabel()->textColor(), Color::fromHex(0xA5A5A5));
    EXPECT_EQ(button->currentTitle(), "登录");

    // Image left of the title, centred; the title inset moves the title only.
    button->setEnabled(true);
    button->layoutIfNeeded();
    Rect image = button->imageView()->frame(), title = button->titleLabel()->frame();
    // The image's right edge meets the title's left edge exactly.
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    // The button is 100 wide, so the middle of the image-plus-title block sits at 50 in its own
    // coordinates.
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 50, 1e-9);
    button->setTitleEdgeInsets({0, 10, 0, 0});
    button->layoutIfNeeded();
    // The 10-point left title inset shifts the title by 5, and the image frame stays as it was.
    EXPECT_DOUBLE_EQ(button->titleLabel()->frame().minX(), title.minX() + 5);
    EXPECT_EQ(button->imageView()->frame(), image);
}

TEST_F(ControlTest, ValueControlsSendValueChangedOnUserTapsOnly) {
    int changes = 0;
    auto sw = Switch::create(Rect(0, 100, 10, 10));
    window->addSubview(sw);
    // The switch ignores the requested 10 by 10 frame and takes a fixed 51 by 31 size.
    EXPECT_EQ(sw->frame().size, (Size{51, 31}));
    sw->addTarget(nullptr, "", ControlEventValueChanged, [&] { ++changes; });
    sw->setOn(true);
    // Setting the value from code sends no ValueChanged; only the user tap below does.
    EXPECT_EQ(changes, 0);
    TouchSequence::tapView(sw);
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);

    auto seg = SegmentedControl::create({"全部", "股票", "债券"});
    seg->setFrame(Rect(0, 200, 300, 30));
    window->addSubview(seg);
    seg->addTarget(nullptr, "", ControlEventValueChanged, [&] { ++changes; });
    seg->setSelectedSegmentIndex(0);
    // The control is 300 wide with three segments, so x 150 falls in the middle one, index 1; y
    // 215 lies within 200..230.
    TouchSequence::tap(window, {150, 215});
    EXPECT_EQ(seg->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 2);
    TouchSequence::tap(window, {150, 215});
    EXPECT_EQ(changes, 2) << "the selected segment again changes nothing";
    // An index past the three segments leaves noSegment selected.
    seg->setSelectedSegmentIndex(5);
    EXPECT_EQ(seg->selectedSegmentIndex(), SegmentedControl::noSegment);

    auto dots = PageControl::create(Rect(0, 300, 320, 37));
    window->addSubview(dots);
    dots->setNumberOfPages(3);
    // Page 9 is out of range for three pages and is clamped to the last one, 2.
    dots->setCurrentPage(9);
    EXPECT_EQ(dots->currentPage(), 2);
    dots->addTarget(nullptr, "", ControlEventValueChanged, [&] { ++changes; });
    // A tap at x 10, in the control's left part, moves the page down by one, from 2 to 1.
    TouchSequence::tap(window, {10, 310});
    EXPECT_EQ(dots->currentPage(), 1);
    EXPECT_EQ(changes, 3);
    // The size for three dots is 39 wide and 37 high.
    EXPECT_EQ(dots->sizeForNumberOfPages(3), (Size{39, 37}));
}

TEST_F(ControlTest, BarButtonItemActsForALiveTarget) {
    auto target = std::make_shared<Target>();
    auto item = BarButtonItem::initWithTitle("完成", BarButtonItemStyle::Done, target, "done",
                                             [w = std::weak_ptr<Target>(target)](BarButtonItem&) { w.lock()->taps++; });
    // sendAction reports whether the action ran: true while the item is enabled and its target is
    // alive.
    EXPECT_TRUE(item->sendAction());
    item->setEnabled(false);
    EXPECT_FALSE(item->sendAction());
    item->setEnabled(true);
    EXPECT_TRUE(item->hasTarget(target));
    target.reset();
    // After the target is released, sendAction reports false.
    EXPECT_FALSE(item->sendAction());
}

} // namespace
