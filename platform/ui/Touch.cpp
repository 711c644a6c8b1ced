/*
 * Models one finger and dispatches it to recognisers and views. A Touch keeps its current and
 * previous locations in root coordinates and converts them on request. TouchSequence runs one
 * touch. begin hit-tests and gathers recognisers from the hit view up to the root. Each phase goes
 * to the recognisers first, then to the view through deliver. Once a recognised recogniser cancels
 * touches in its view, the view receives touchesCancelled and nothing further. end and cancel
 * reset and drop the recognisers.
 */
#include "platform/ui/Touch.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

Touch::Touch(const ViewPtr& root, const ViewPtr& view, Point locationInRoot, double timestamp)
    : root_(root), view_(view), location_(locationInRoot), previous_(locationInRoot), timestamp_(timestamp) {}

Point Touch::convert(Point inRoot, const ViewPtr& view) const {
    // A null view leaves the point in root coordinates.
    return view ? view->convertPointFromView(inRoot, nullptr) : inRoot;
}

Point Touch::locationInView(const ViewPtr& view) const { return convert(location_, view); }

Point Touch::previousLocationInView(const ViewPtr& view) const { return convert(previous_, view); }

std::vector<std::shared_ptr<GestureRecognizer>> Touch::gestureRecognizers() const {
    std::vector<std::shared_ptr<GestureRecognizer>> out;
    // Recognisers that have been destroyed are skipped.
    for (auto& w : recognizers_)
        if (auto g = w.lock()) out.push_back(g);
    return out;
}

void Touch::update(TouchPhase phase, Point locationInRoot, double timestamp) {
    // The old location becomes the previous one, so previousLocationInView gives the last step.
    previous_ = location_;
    location_ = locationInRoot;
    phase_ = phase;
    timestamp_ = timestamp;
}

// ---- dispatch ----------------------------------------------------------------

namespace {
double now() { return fnd::Clock::shared().now(); }

// A control between the touched view and the recogniser's view takes single
// taps itself.
bool controlInBetween(const ViewPtr& hit, const View* owner) {
    // Walks from the hit view up to, but not including, the recogniser's view.
    for (auto v = hit; v && v.get() != owner; v = v->superview())
        if (dynamic_cast<Control*>(v.get())) return true;
    return false;
}

bool recognized(const GestureRecognizer& g) {
    auto s = g.state();
    // Only these three states count as recognised for cancelling the view's touches.
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}
} // namespace

TouchSequence::~TouchSequence() {
    // A sequence destroyed mid-touch cancels, so recognisers and the view still see an end.
    if (touch_ && (touch_->phase() == TouchPhase::Began || touch_->phase() == TouchPhase::Moved)) cancel();
}

bool TouchSequence::begin(Point inRoot) {
    // One touch per sequence. No touch starts while a view controller is being dismissed.
    if (!root_ || touch_ || ViewController::isDismissingAny()) return false;
    // The hit test gets an event with no touches yet.
    Event probe(now());
    auto hit = root_->hitTest(inRoot, &probe);
    if (!hit) return false;
    touch_ = std::make_shared<Touch>(root_, hit, inRoot, now());
    std::vector<std::weak_ptr<GestureRecognizer>> weak;
    // Recognisers are gathered innermost first. The sequence holds them strongly while the touch
    // holds only weak references.
    for (auto v = hit; v; v = v->superview()) {
        for (auto& g : v->gestureRecognizers()) {
            // A recogniser that yields to controls is left out when a control lies between it and
            // the hit view.
            if (g->yieldsToControls() && controlInBetween(hit, v.get())) continue;
            if (!g->shouldReceive(*touch_)) continue;
            recognizers_.push_back(g);
            weak.push_back(g);
        }
    }
    touch_->setRecognizers(weak);
    for (auto& g : recognizers_) g->touchesBegan(touch_);
    deliver(TouchPhase::Began);
    return true;
}

void TouchSequence::move(Point inRoot) {
    if (!touch_) return;
    touch_->update(TouchPhase::Moved, inRoot, now());
    for (auto& g : recognizers_) g->touchesMoved(touch_);
    deliver(TouchPhase::Moved);
}

void TouchSequence::end() {
    if (!touch_) return;
    // Ending keeps the last location, read back in root coordinates.
    touch_->update(TouchPhase::Ended, touch_->locationInView(nullptr), now());
    for (auto& g : recognizers_) g->touchesEnded(touch_);
    deliver(TouchPhase::Ended);
    // Reset after the view has seen the phase, then dropped, so later phases reach no recogniser.
    for (auto& g : recognizers_) g->reset();
    recognizers_.clear();
}

void TouchSequence::cancel() {
    if (!touch_) return;
    touch_->update(TouchPhase::Cancelled, touch_->locationInView(nullptr), now());
    for (auto& g : recognizers_) g->touchesCancelled(touch_);
    deliver(TouchPhase::Cancelled);
    for (auto& g : recognizers_) g->reset();
    recognizers_.clear();
}

void TouchSequence::deliver(TouchPhase phase) {
    auto view = touch_->view();
    // After a cancellation the view gets nothing more, and a destroyed view gets nothing.
    if (!view || viewCancelled_) return;
    bool cancelView = phase == TouchPhase::Cancelled;
    for (auto& g : recognizers_)
        if (recognized(*g) && g->cancelsTouchesInView()) cancelView = true;
    Event event(touch_->timestamp(), {touch_});
    TouchList list{touch_};
    if (cancelView) {
        viewCancelled_ = true;
        // On Began the view has not yet seen touchesBegan, so no cancel is sent.
        if (phase != TouchPhase::Began) view->touchesCancelled(list, event);
        return;
    }
    switch (phase) {
    case TouchPhase::Began: view->touchesBegan(list, event); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: view->touchesMoved(list, event); break;
    case TouchPhase::Ended: view->touchesEnded(list, event); break;
    // Cancelled always takes the branch above, because cancelView starts true for it.
    case TouchPhase::Cancelled: break;
    }
}

ViewPtr TouchSequence::tap(const ViewPtr& root, Point inRoot) {
    TouchSequence seq(root);
    if (!seq.begin(inRoot)) return nullptr;
    // The hit view is read before end, since the touch holds it only weakly.
    auto v = seq.hitView();
    seq.end();
    return v;
}

ViewPtr TouchSequence::tapView(const ViewPtr& view) {
    if (!view) return nullptr;
    Rect b = view->bounds();
    // The centre of the view's bounds, converted into root coordinates.
    Point p = view->convertPointToView({b.midX(), b.midY()}, nullptr);
    return tap(view->rootView(), p);
}

} // namespace ui
