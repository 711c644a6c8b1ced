/*
 * Scrolls by moving the bounds origin, which serves as the content offset; setBounds tells the
 * delegate and the observers of each change of origin. Finger input arrives through dragBy and
 * driveRelease. driveRelease projects a settle point, lets the delegate and the refresh controls
 * adjust it, then runs an eased, timer-driven motion to it; driveDrag and stepMotion drive these
 * same paths frame by frame. Offsets stay between minContentOffset and maxContentOffset, which the
 * content size and insets set, except under a finger with bouncing on. The run loop is in Tracking
 * mode from the first drag step until the view settles.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/RefreshControl.h"

namespace ui {

namespace {
constexpr double kFrame = 1.0 / 60;
constexpr double kSettleDuration = 0.3;
} // namespace

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame) { return std::make_shared<ScrollView>(frame); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() {
    if (motion_) motion_->invalidate();
}

void ScrollView::setBounds(const Rect& b) {
    Rect old = bounds();
    View::setBounds(b);
    // Only a real change notifies, and only a change of origin counts as a scroll.
    if (old == b) return;
    boundsDidChange();
    if (old.origin != b.origin) notify(ScrollEvent::DidScroll);
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (!animated) {
        stopMotion();
        setContentOffset(offset);
        return;
    }
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    animateTo(offset, kSettleDuration, [weak] {
        if (auto sv = weak.lock())
            if (auto d = sv->delegate()) d->scrollViewDidEndScrollingAnimation(*sv);
    });
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    // Observers hear of the new size before any clamping, so a footer moves to the new end first.
    notify(ScrollEvent::ContentSizeChanged);
    // Content that shrank below the offset comes back into view. A finger
    // holds it there until it lifts; a running motion now ends at the new end
    // (and clamps there when it stops).
    const Point hi = maxContentOffset();
    if (motion_) {
        // Example: a motion heading for y 900, when the content shrinks so the end is now 500,
        // heads for 500 instead.
        motionTarget_ = {std::min(motionTarget_.x, hi.x), std::min(motionTarget_.y, hi.y)};
        shrankInMotion_ = true;
        return;
    }
    if (dragging_) return;
    clampToEnd();
}

void ScrollView::clampToEnd() {
    const Point hi = maxContentOffset(), offset = contentOffset();
    // Only an axis past its end moves; an offset before the start is left where it is.
    if (offset.x > hi.x || offset.y > hi.y) setContentOffset({std::min(offset.x, hi.x), std::min(offset.y, hi.y)});
}

// Setting the inset does not move the offset; callers such as the refresh controls scroll
// themselves when they need to.
void ScrollView::setContentInset(const EdgeInsets& inset) { inset_ = inset; }

Point ScrollView::minContentOffset() const { return {-inset_.left, -inset_.top}; }

Point ScrollView::maxContentOffset() const {
    Point min = minContentOffset();
    // Example: content 1000 tall, a bottom inset of 44 and a view 600 tall give a max y of 444;
    // content shorter than the view gives the minimum, so max never falls below min.
    return {std::max(min.x, contentSize_.width + inset_.right - bounds().width()),
            std::max(min.y, contentSize_.height + inset_.bottom - bounds().height())};
}

Point ScrollView::clamp(Point p) const {
    Point lo = minContentOffset(), hi = maxContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollVertically() const {
    // Bouncing on an axis makes it scrollable even when the content fits, which is how a short
    // list can still be pulled.
    return bounceV_ || contentSize_.height + inset_.top + inset_.bottom > bounds().height();
}

bool ScrollView::canScrollHorizontally() const {
    return bounceH_ || contentSize_.width + inset_.left + inset_.right > bounds().width();
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
    // Setting the same control again does nothing, and a replaced control detaches, giving back
    // any inset it added.
    if (header_ == header) return;
    if (header_) header_->detach();
    header_ = std::move(header);
    if (header_) header_->attach(std::static_pointer_cast<ScrollView>(self()));
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
    if (footer_ == footer) return;
    if (footer_) footer_->detach();
    footer_ = std::move(footer);
    if (footer_) footer_->attach(std::static_pointer_cast<ScrollView>(self()));
}

int ScrollView::addScrollObserver(Observer fn) {
    observers_.emplace_back(nextObserver_, std::move(fn));
    // Ids count up from nextObserver_, so a removed id is not handed out again soon after.
    return nextObserver_++;
}

void ScrollView::removeScrollObserver(int id) {
    std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void ScrollView::notify(ScrollEvent e) {
    // Holds itself alive while the delegate and the observers run, since either may release the
    // view.
    auto keep = self();
    if (e == ScrollEvent::DidScroll)
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    // Iterating a copy lets observers add or remove observers mid-round; an observer removed by an
    // earlier callback in this round is skipped by the lookup.
    auto copy = observers_;
    for (auto& observer : copy) {
        const auto id = observer.first; // a named copy: clang 14 cannot capture a structured binding
        if (std::any_of(observers_.begin(), observers_.end(), [id](const auto& o) { return o.first == id; }))
            observer.second(*this, e);
    }
}

void ScrollView::stopMotion() {
    if (motion_) motion_->invalidate();
    motion_.reset();
}

void ScrollView::animateTo(Point target, double duration, std::function<void()> done) {
    stopMotion();
    Point start = contentOffset();
    // Whole frames: where the motion is follows the clock's time, so a frame
    // drawn late (or early) shows it where it is then.
    const double frames = std::max(1.0, std::round(duration / kFrame));
    const double began = fnd::Clock::shared().now();
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    // The target lives in the view rather than the closure so that setContentSize can pull it in
    // during the motion, and each motion starts with no shrink recorded.
    motionTarget_ = target;
    shrankInMotion_ = false;
    motion_ = fnd::Timer::create(kFrame, true, [weak, start, frames, began, done](fnd::Timer& t) {
        auto sv = weak.lock();
        if (!sv) return t.invalidate();
        // The target is read each frame: content that shrinks meanwhile moves it.
        const Point target = sv->motionTarget_;
        // Frames gone by, to a thousandth: the clock's time counts from long
        // ago and its sums of frames round.
        const double step = std::round((fnd::Clock::shared().now() - began) / kFrame * 1000) / 1000;
        // Example: a duration of 0.3 gives 18 frames; 9 frames in, f is 0.5 and the offset is
        // three quarters of the way there.
        double f = std::clamp(step / frames, 0.0, 1.0);
        double e = 1 - (1 - f) * (1 - f);  // ease out
        Point p{start.x + (target.x - start.x) * e, start.y + (target.y - start.y) * e};
        // On the way the content stays on the screen's pixels, as the
        // phone's does (what was drawn can move along whole).
        if (f < 1) {
            const double scale = gfx::Screen::main()->scale();
            p = {std::round(p.x * scale) / scale, std::round(p.y * scale) / scale};
        }
        sv->setContentOffset(p);
        if (f >= 1) {
            t.invalidate();
            sv->motion_.reset();
            // A shrink during the motion clamps once at its end, unless a finger is down.
            if (std::exchange(sv->shrankInMotion_, false) && !sv->dragging_) sv->clampToEnd();
            // done runs after the motion is cleared, so it can start another motion.
            if (done) done();
        }
    });
    fnd::RunLoop::main().addTimer(motion_, fnd::RunLoopMode::Common);
}

void ScrollView::stepMotion() {
    if (!motion_) return;
    auto keep = self();
    auto motion = motion_;
    motion->fire();
    // The frame fires now and the next one is pushed a frame away, unless the firing ended or
    // replaced the motion.
    if (motion_ == motion) motion->setFireDate(fnd::Clock::shared().now() + kFrame);
}

void ScrollView::driveDrag(Point distance, int steps) {
    if (!scrollEnabled_ || steps <= 0) return;
    auto keep = self();
    for (int i = 0; i < steps; ++i) {
        // The distance is split evenly over the steps, with the run loop running one frame between
        // steps so that timers and observers run as they would in a real drag.
        dragBy({distance.x / steps, distance.y / steps});
        fnd::RunLoop::main().runFor(kFrame);
    }
}

void ScrollView::dragBy(Point distance) {
    if (!scrollEnabled_) return;
    auto keep = self();
    if (!dragging_) {
        stopMotion();
        decelerating_ = false;
        dragging_ = true;
        fnd::RunLoop::main().setCurrentMode(fnd::RunLoopMode::Tracking);
        if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
        notify(ScrollEvent::BeginDragging);
    }
    Point p = contentOffset();
    // Finger movement is subtracted: dragging down (positive y) lowers the offset, toward the top.
    if (canScrollHorizontally()) p.x -= distance.x;
    if (canScrollVertically()) p.y -= distance.y;
    // Without bouncing, each step is clamped; with bouncing, the finger can pull past either edge.
    if (!bounces_) p = clamp(p);
    setContentOffset(p);
}

void ScrollView::driveRelease(Point velocity) {
    if (!dragging_) return;
    auto keep = self();
    Point offset = contentOffset();
    Point target = offset;
    if (paging_) {
        Size page = bounds().size;
        auto pick = [](double off, double size, double v) {
            if (size <= 0) return off;
            double i = off / size;
            // Paging picks the next page in the direction of the velocity, or the nearest page
            // when there is none. Example: offset 450 over pages 320 wide gives i 1.41, so
            // velocity 0 targets 320 and positive velocity targets 640.
            double idx = v > 0 ? std::floor(i) + 1 : v < 0 ? std::ceil(i) - 1 : std::round(i);
            return idx * size;
        };
        target = {pick(offset.x, page.width, velocity.x), pick(offset.y, page.height, velocity.y)};
    } else {
        // Momentum carries the offset by velocity times k. Example: a rate of 0.998 gives k =
        // 0.499, so 1000 points a second carries about 499 points.
        double k = rate_ / (1 - rate_) / 1000;
        target = {offset.x + velocity.x * k, offset.y + velocity.y * k};
    }
    if (!canScrollHorizontally()) target.x = offset.x;
    if (!canScrollVertically()) target.y = offset.y;
    Point projected = target;
    target = clamp(projected);
    // offered remembers the clamped target, so a delegate that leaves it unchanged can be told
    // apart from one that sets its own.
    Point offered = target;
    if (auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, target);
    // Dragging is cleared before observers hear EndDragging, so they see the finger as lifted.
    dragging_ = false;
    // Refresh controls may change the insets here; the content settles within the new ones.
    notify(ScrollEvent::EndDragging);
    // An untouched target is clamped again from the unclamped projection, within insets the
    // refresh controls may just have changed; a delegate's own target is only clamped. Example:
    // with a base inset of 0, a header refresh adds 54, so a projection of -150 settles at -54.
    target = clamp(target == offered ? projected : target);
    // When the target is where the content already is, nothing moves and the mode goes back to
    // Default at once.
    bool decelerate = target != contentOffset();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (!decelerate) {
        fnd::RunLoop::main().setCurrentMode(fnd::RunLoopMode::Default);
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    double dist = std::hypot(target.x - offset.x, target.y - offset.y);
    double speed = std::hypot(velocity.x, velocity.y);
    // Example: 300 points to go at 1000 points a second gives 2 * 300 / 1000 = 0.6 s; paging or a
    // near-still release uses 0.3 s, and the result always lies between 0.3 and 2 s.
    double duration = paging_ || speed < 1 ? kSettleDuration : std::clamp(2 * dist / speed, kSettleDuration, 2.0);
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    animateTo(target, duration, [weak] {
        auto sv = weak.lock();
        if (!sv) return;
        // Decelerating is cleared before the delegate and the observers hear of the end, and the
        // run loop leaves Tracking last.
        sv->decelerating_ = false;
        if (auto d = sv->delegate()) d->scrollViewDidEndDecelerating(*sv);
        sv->notify(ScrollEvent::EndDecelerating);
        fnd::RunLoop::main().setCurrentMode(fnd::RunLoopMode::Default);
    });
}

bool ScrollView::driveScrollToTop() {
    if (!scrollsToTop_) return false;
    // False, with no motion, when scrolls-to-top is off or the delegate refuses.
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    std::weak_ptr<ScrollView> weak = std::static_pointer_cast<ScrollView>(self());
    // Goes to the top edge including the inset, keeping x as it is.
    animateTo({contentOffset().x, minContentOffset().y}, kSettleDuration, [weak] {
        if (auto sv = weak.lock())
            if (auto d = sv->delegate()) d->scrollViewDidScrollToTop(*sv);
    });
    return true;
}

} // namespace ui
