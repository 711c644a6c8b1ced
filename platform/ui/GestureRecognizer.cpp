/*
 * Implements a recognizer's target-action list and its state machine, plus a one-finger tap.
 * Subclasses receive touches and call transition, which asks the delegate before a gesture begins,
 * or ends straight from Possible, and sends actions for each recognising state. The tap fails on a
 * move of more than 10 points from its start and ends when the touch lifts while still Possible.
 */
#include "platform/ui/GestureRecognizer.h"

#include <cmath>

#include "platform/ui/ActionGate.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
// Measured in root coordinates: a move of (6, 8) is exactly 10 and still a tap; (6, 9) is about
// 10.8 and fails.
constexpr double kTapSlop = 10;
} // namespace

void GestureRecognizer::addTarget(const std::shared_ptr<void>& target, const std::string& action, Action fn) {
    if (!fn) return;
    // Only targeted or named entries are deduplicated; anonymous ones are always appended.
    if (target || !action.empty()) {
        for (auto& e : actions_)
            if (e.hasTarget == bool(target) && e.action == action && (!target || sameTarget(e.target, target)))
                return;
    }
    actions_.push_back({target, bool(target), action, std::move(fn)});
}

void GestureRecognizer::removeTarget(const std::shared_ptr<void>& target, const std::string& action) {
    std::erase_if(actions_, [&](const Entry& e) {
        bool targetMatches = !target || (e.hasTarget && sameTarget(e.target, target));
        return targetMatches && (action.empty() || e.action == action);
    });
}

void GestureRecognizer::setEnabled(bool on) {
    // Disabling resets the state to Possible; enabling leaves it as it is.
    enabled_ = on;
    if (!on) reset();
}

Point GestureRecognizer::locationInView(const ViewPtr& view) const {
    // With no touch yet, a default Point is returned.
    return touch_ ? touch_->locationInView(view) : Point{};
}

bool GestureRecognizer::shouldReceive(const Touch& touch) {
    if (!enabled_) return false;
    auto d = delegate_.lock();
    // With no delegate, every touch is received while enabled.
    return !d || d->shouldReceiveTouch(*this, touch);
}

void GestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch) { touch_ = touch; }

void GestureRecognizer::touchesCancelled(const std::shared_ptr<Touch>&) {
    // Cancelled is sent only for a gesture already under way; every case then returns to Possible.
    if (state_ == GestureState::Began || state_ == GestureState::Changed) transition(GestureState::Cancelled);
    reset();
}

void GestureRecognizer::reset() { state_ = GestureState::Possible; }

void GestureRecognizer::transition(GestureState state) {
    // Ended straight from Possible is how a discrete gesture like a tap begins, so the delegate is
    // asked then as well; a refusal fails the gesture and sends nothing.
    if (state == GestureState::Began || (state == GestureState::Ended && state_ == GestureState::Possible)) {
        auto d = delegate_.lock();
        if (d && !d->gestureRecognizerShouldBegin(*this)) {
            state_ = GestureState::Failed;
            return;
        }
    }
    state_ = state;
    // Failed and Possible send no actions.
    if (state != GestureState::Failed && state != GestureState::Possible) sendActions();
}

void GestureRecognizer::sendActions() {
    // shared_from_this throws unless the recognizer is owned by a shared_ptr, so recognizers must
    // be created through one.
    auto keep = shared_from_this();
    // The list is copied, so an action that removes targets cannot disturb the loop.
    auto list = actions_;
    auto run = [&] {
        for (auto& e : list) {
            if (e.hasTarget && e.target.expired()) continue;
            e.fn(*this);
        }
    };
    // A finished tap is a tap action like a control's.
    if (state_ == GestureState::Ended && dynamic_cast<const TapGestureRecognizer*>(this))
        runThroughActionGate(keep, run);
    else
        run();
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(Action fn) {
    auto g = create();
    g->addAction(std::move(fn));
    return g;
}

void TapGestureRecognizer::touchesBegan(const std::shared_ptr<Touch>& touch) {
    touch_ = touch;
    // Start is taken in root coordinates, the same space touchesMoved measures in.
    start_ = touch->locationInView(nullptr);
}

void TapGestureRecognizer::touchesMoved(const std::shared_ptr<Touch>& touch) {
    touch_ = touch;
    Point p = touch->locationInView(nullptr);
    // Only checked while Possible, so a failed tap stays failed.
    if (state() == GestureState::Possible && std::hypot(p.x - start_.x, p.y - start_.y) > kTapSlop)
        transition(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const std::shared_ptr<Touch>& touch) {
    touch_ = touch;
    // The end position itself is not measured; a drifting touch must already have failed during
    // its moves.
    if (state() == GestureState::Possible) transition(GestureState::Ended);
}

} // namespace ui
