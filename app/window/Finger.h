#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "platform/ui/Types.h"

namespace ui {
class ScrollView;
class TouchSequence;
class Window;
} // namespace ui

namespace app {

// A finger's recent way, for its speed when it lifts.
class FingerTrack {
public:
    // The speed is measured over the last moves within this time.
    static constexpr double kWindow = 0.1;

    void clear() { samples_.clear(); }
    void add(double time, ui::Point p);
    // Points per second over the last moves; none when the finger rested
    // before `now`.
    ui::Point speed(double now) const;

private:
    std::deque<std::pair<double, ui::Point>> samples_;
};

// The mouse as one finger on the screen (points, screen coordinates). A
// press starts a touch in the front-most window under it; the touch follows
// the pointer until it travels past the slop over a scroll view that moves
// that way: then, as on the phone, the scroll view takes the finger (the
// touch is cancelled) and the content follows it; the release hands it the
// finger's speed, so it decelerates, pages or refreshes.
class Finger {
public:
    static constexpr double kSlop = 10;
    // Points a wheel step scrolls.
    static constexpr double kWheelStep = 40;

    Finger();
    ~Finger();
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    // False when nothing under the point takes touches.
    bool press(ui::Point screen);
    void move(ui::Point screen);
    void release(ui::Point screen);
    // The pointer left the desktop's grip (the window lost it).
    void cancel();
    bool isDown() const { return down_; }
    bool isScrolling() const { return scroll_ != nullptr; }
    // Pressed on what a scroll view holds and not yet past the slop: the
    // touch may still become a scroll, and meanwhile changes only the state
    // of views (a cell's highlight), no drawing of their own.
    bool mayScroll() const;

    // The wheel: the scroll view under the point that moves that way scrolls
    // by `steps` (wheel steps, positive down and right; up and down when
    // both are given), kept in its range.
    static bool wheel(ui::Point screen, ui::Point steps);
    // The front-most shown window holding the point.
    static std::shared_ptr<ui::Window> windowAt(ui::Point screen);

private:
    ui::Point inWindow(ui::Point screen) const;
    void sample(ui::Point screen);

    bool down_ = false;
    std::shared_ptr<ui::Window> window_;
    std::unique_ptr<ui::TouchSequence> touch_;
    std::shared_ptr<ui::ScrollView> scroll_;
    bool onScroller_ = false;  // pressed on what a scroll view holds
    ui::Point start_, last_;
    FingerTrack track_;
};

} // namespace app
