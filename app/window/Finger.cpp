/*
 * Turns mouse presses, moves, releases and wheel steps in screen points into either a touch in the
 * front-most window or a drag of a scroll view. press finds the window, begins a touch sequence
 * there and records the start and first sample. move forwards to that touch until the pointer
 * travels past kSlop over a scroll view able to move along the larger axis of travel; then the
 * touch is cancelled and the scroll view is dragged instead. release passes the tracked speed to
 * the scroll view or ends the touch. cancel clears all of this shared state; it runs before every
 * press and on destruction.
 */
#include "app/window/Finger.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Clock.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

namespace app {

namespace {

double now() { return fnd::Clock::shared().now(); }

// The nearest scroll view from `view` up that a finger moves that way.
std::shared_ptr<ui::ScrollView> scrollerFor(ui::ViewPtr view, bool vertical) {
    // Climbs through superviews and returns the first scroll view that is enabled and can move
    // along the asked axis.
    for (auto v = std::move(view); v; v = v->superview()) {
        if (!v->isScrollView()) continue;
        auto sv = std::static_pointer_cast<ui::ScrollView>(v);
        if (sv->isScrollEnabled() && (vertical ? sv->canScrollVertically() : sv->canScrollHorizontally()))
            return sv;
    }
    return nullptr;
}

} // namespace

Finger::Finger() = default;

Finger::~Finger() { cancel(); }

std::shared_ptr<ui::Window> Finger::windowAt(ui::Point p) {
    auto ws = ui::Window::windows();
    // The last windows in the list are taken as front-most; nearly transparent windows count as
    // hidden, and the frame test is half-open.
    for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
        const auto& f = (*it)->frame();
        if (!(*it)->isHidden() && (*it)->alpha() > 0.01 && p.x >= f.x() && p.y >= f.y() && p.x < f.maxX() &&
            p.y < f.maxY())
            return *it;
    }
    return nullptr;
}

ui::Point Finger::inWindow(ui::Point screen) const {
    if (!window_) return screen;
    return {screen.x - window_->frame().x(), screen.y - window_->frame().y()};
}

void FingerTrack::add(double time, ui::Point p) {
    samples_.emplace_back(time, p);
    while (samples_.size() > 2 && time - samples_.front().first > kWindow) samples_.pop_front();
}

ui::Point FingerTrack::speed(double now) const {
    if (samples_.size() < 2) return {};
    const auto& [t0, p0] = samples_.front();
    const auto& [t1, p1] = samples_.back();
    // A finger that rested before lifting has no speed left.
    if (now - t1 > kWindow || t1 - t0 <= 1e-3) return {};
    return {(p1.x - p0.x) / (t1 - t0), (p1.y - p0.y) / (t1 - t0)};
}

void Finger::sample(ui::Point screen) {
    track_.add(now(), screen);
    last_ = screen;
}

bool Finger::press(ui::Point screen) {
    cancel();
    window_ = windowAt(screen);
    if (!window_) return false;
    touch_ = std::make_unique<ui::TouchSequence>(window_);
    if (!touch_->begin(inWindow(screen))) {
        touch_.reset();
        window_.reset();
        return false;
    }
    down_ = true;
    const auto hit = touch_->hitView();
    // Either axis counts, so mayScroll can report a possible scroll before the direction is known.
    onScroller_ = scrollerFor(hit, true) || scrollerFor(hit, false);
    start_ = screen;
    track_.clear();
    sample(screen);
    return true;
}

void Finger::move(ui::Point screen) {
    if (!down_) return;
    // The step is taken before sample overwrites last_.
    const ui::Point step{screen.x - last_.x, screen.y - last_.y};
    sample(screen);
    if (scroll_) {
        scroll_->dragBy(step);
        return;
    }
    const ui::Point travel{screen.x - start_.x, screen.y - start_.y};
    if (std::hypot(travel.x, travel.y) > kSlop) {
        // Ties go to vertical. The first drag uses the whole travel since the press, so the
        // content catches up with the finger.
        if (auto sv = scrollerFor(touch_->hitView(), std::abs(travel.y) >= std::abs(travel.x))) {
            // The scroll view takes the finger from the view it pressed.
            touch_->cancel();
            touch_.reset();
            scroll_ = std::move(sv);
            scroll_->dragBy(travel);
            return;
        }
    }
    touch_->move(inWindow(screen));
}

bool Finger::mayScroll() const {
    return down_ && !scroll_ && onScroller_ && std::hypot(last_.x - start_.x, last_.y - start_.y) <= kSlop;
}

void Finger::release(ui::Point screen) {
    if (!down_) return;
    // A final move first, so the lift point counts in the track and the drag.
    if (screen.x != last_.x || screen.y != last_.y) move(screen);
    down_ = false;
    if (scroll_) {
        const ui::Point v = track_.speed(now());
        // scroll_ is already empty while driveRelease runs.
        auto sv = std::move(scroll_);
        // The release velocity is in the offset's direction, against the finger's.
        sv->driveRelease({-v.x, -v.y});
    } else if (touch_) {
        touch_->end();
    }
    touch_.reset();
    window_.reset();
    track_.clear();
}

void Finger::cancel() {
    if (touch_) touch_->cancel();
    touch_.reset();
    // A zero-velocity release ends the scroll view's drag without a fling.
    if (scroll_) std::exchange(scroll_, nullptr)->driveRelease({});
    window_.reset();
    down_ = false;
    track_.clear();
}

bool Finger::wheel(ui::Point screen, ui::Point steps) {
    auto window = windowAt(screen);
    if (!window || (steps.x == 0 && steps.y == 0)) return false;
    const ui::Point p{screen.x - window->frame().x(), screen.y - window->frame().y()};
    ui::Event probe(now());
    // When both axes are given, only vertical is used.
    const bool vertical = steps.y != 0;
    auto sv = scrollerFor(window->hitTest(p, &probe), vertical);
    if (!sv || sv->isDragging()) return false;
    const auto lo = sv->minContentOffset(), hi = sv->maxContentOffset();
    auto offset = sv->contentOffset();
    // max(lo, hi) keeps the clamp range valid when the content is smaller than its view. For
    // example, an offset of 100 with 3 steps gives 220, which is then held to hi.
    if (vertical) offset.y = std::clamp(offset.y + steps.y * kWheelStep, lo.y, std::max(lo.y, hi.y));
    else offset.x = std::clamp(offset.x + steps.x * kWheelStep, lo.x, std::max(lo.x, hi.x));
    // Already at the edge: nothing moved, so report false.
    if (offset == sv->contentOffset()) return false;
    sv->setContentOffset(offset);
    return true;
}

} // namespace app
