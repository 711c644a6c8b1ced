/*
 * Implements a control's target-action table and its touch tracking. addTarget splits an event
 * mask into one entry per set bit, sendActionsForControlEvents runs the callbacks of live entries
 * matching a mask, and the touch methods turn begin, move, end and cancel into highlight changes
 * and the matching events. A touch counts as inside within 70 points of the bounds, and
 * touch-up-inside actions run through the action gate.
 */
#include "platform/ui/Control.h"

#include "platform/ui/ActionGate.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
// Touches this far outside still count as inside, as on the platform.
constexpr double kTouchSlop = 70;
} // namespace

void Control::addTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events,
                        Action fn) {
    // An empty callback adds nothing.
    if (!fn) return;
    // Anonymous entries skip the duplicate check, so each such call adds its callbacks again.
    bool anonymous = !target && action.empty();
    // The bit shifts out to 0 after the top bit, ending the loop; each set bit yields its own
    // entry, so TouchDown|TouchUpInside (0x41) adds two.
    for (unsigned bit = 1; bit != 0; bit <<= 1) {
        if (!(events & bit)) continue;
        auto event = ControlEvent(bit);
        bool duplicate = false;
        if (!anonymous) {
            // A duplicate has the same event, the same name, and either no target on both sides or
            // the same target identity.
            for (auto& e : actions_)
                if (e.event == event && e.action == action && e.hasTarget == bool(target) &&
                    (!target || sameTarget(e.target, target)))
                    duplicate = true;
        }
        if (!duplicate) actions_.push_back({target, bool(target), action, event, fn});
    }
}

void Control::addTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events,
                        std::function<void()> fn) {
    // The wrapping lambda below is never empty, so an empty callback must be rejected here or it
    // would be stored.
    if (!fn) return;
    addTarget(target, action, events, Action([fn = std::move(fn)](Control&) { fn(); }));
}

void Control::removeTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events) {
    std::erase_if(actions_, [&](const Entry& e) {
        // A null target matches every entry, targetless ones included; an entry is removed if its
        // event is any bit of the mask.
        bool targetMatches = !target || (e.hasTarget && sameTarget(e.target, target));
        return targetMatches && (action.empty() || e.action == action) && (events & e.event);
    });
}

size_t Control::actionCount(ControlEvent event) const {
    size_t n = 0;
    for (auto& e : actions_)
        if (e.event == event && (!e.hasTarget || !e.target.expired())) ++n;
    return n;
}

std::vector<std::string> Control::actionsForTarget(const std::shared_ptr<void>& target, ControlEvent event) const {
    std::vector<std::string> out;
    for (auto& e : actions_)
        if (e.event == event && e.hasTarget == bool(target) && (!target || sameTarget(e.target, target)))
            out.push_back(e.action);
    return out;
}

void Control::sendActionsForControlEvents(ControlEvents events) {
    auto keep = self();
    // Callbacks are copied out first, so an action that adds or removes targets cannot disturb
    // iteration over actions_.
    std::vector<Action> run;
    for (auto& e : actions_)
        if ((events & e.event) && (!e.hasTarget || !e.target.expired())) run.push_back(e.fn);
    if (run.empty()) return;
    auto act = [&] {
        for (auto& fn : run) fn(*this);
    };
    // When the mask includes TouchUpInside, every collected callback, those for other events in
    // the mask too, goes through the gate.
    if (events & ControlEventTouchUpInside) runThroughActionGate(keep, act);
    else act();
}

void Control::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Disabling drops the highlight directly, so stateDidChange runs once for both changes.
    if (!on) highlighted_ = false;
    stateDidChange();
}

void Control::setSelected(bool on) {
    if (selected_ == on) return;
    selected_ = on;
    stateDidChange();
}

void Control::setHighlighted(bool on) {
    if (highlighted_ == on) return;
    highlighted_ = on;
    stateDidChange();
}

unsigned Control::state() const {
    // Highlighted and selected together gives 1|4 = 5.
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::touchesBegan(const TouchList&, const Event&) {
    // A disabled control never starts tracking, so the later move, end and cancel calls return
    // early too.
    if (!enabled_) return;
    tracking_ = true;
    touchInside_ = true;
    // With a press delay, the highlight waits for the timer, which then highlights only if still
    // tracking and reflects whether the touch is still inside.
    if (PressDelay::appliesTo(*this)) {
        pressDelay_.start(self(), [](View& v) {
            auto& control = static_cast<Control&>(v);
            if (control.tracking_) control.setHighlighted(control.touchInside_);
        });
    } else {
        setHighlighted(true);
    }
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchesMoved(const TouchList& touches, const Event&) {
    if (!tracking_ || touches.empty()) return;
    Point p = touches.front()->locationInView(self());
    // The negative inset grows the bounds by 70 on every side: a 44-wide control accepts x from
    // -70 to 114.
    bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
    // Enter or exit is sent only on crossing the edge, and before the drag-inside or drag-outside
    // event.
    if (inside != touchInside_)
        sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit);
    touchInside_ = inside;
    // While the delay waits, the highlight is left to the timer, which reads the touchInside_ just
    // updated.
    if (!pressDelay_.isWaiting()) setHighlighted(inside);
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside);
}

void Control::touchesEnded(const TouchList& touches, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    // Stopping the delay keeps a pending highlight from firing after the touch is over.
    pressDelay_.stop();
    // Without a touch, the inside state from the last move decides.
    if (!touches.empty()) {
        Point p = touches.front()->locationInView(self());
        touchInside_ = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
    }
    // The highlight is cleared before any touch-up action runs.
    setHighlighted(false);
    if (touchInside_) {
        auto keep = self();
        // didTapInside runs before the touch-up-inside actions.
        didTapInside();
        sendActionsForControlEvents(ControlEventTouchUpInside);
    } else {
        sendActionsForControlEvents(ControlEventTouchUpOutside);
    }
}

void Control::touchesCancelled(const TouchList&, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    pressDelay_.stop();
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

} // namespace ui
