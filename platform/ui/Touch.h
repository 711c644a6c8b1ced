#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Responder.h"
#include "platform/ui/Types.h"

namespace ui {

class GestureRecognizer;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in the coordinates of the root
// of the hierarchy the touch started in (the window) and converted on demand.
class Touch {
public:
    Touch(const ViewPtr& root, const ViewPtr& view, Point locationInRoot, double timestamp);

    TouchPhase phase() const { return phase_; }
    double timestamp() const { return timestamp_; }
    int tapCount() const { return 1; }
    ViewPtr view() const { return view_.lock(); }
    ViewPtr window() const { return root_.lock(); }
    // A null view gives the location in the root.
    Point locationInView(const ViewPtr& view) const;
    Point previousLocationInView(const ViewPtr& view) const;
    std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers() const;

    // Driven by the touch dispatch.
    void update(TouchPhase phase, Point locationInRoot, double timestamp);
    void setRecognizers(std::vector<std::weak_ptr<GestureRecognizer>> r) { recognizers_ = std::move(r); }

private:
    Point convert(Point inRoot, const ViewPtr& view) const;

    std::weak_ptr<View> root_;
    std::weak_ptr<View> view_;
    Point location_;
    Point previous_;
    double timestamp_;
    TouchPhase phase_ = TouchPhase::Began;
    std::vector<std::weak_ptr<GestureRecognizer>> recognizers_;
};

class Event {
public:
    explicit Event(double timestamp, TouchList touches = {}) : timestamp_(timestamp), touches_(std::move(touches)) {}
    double timestamp() const { return timestamp_; }
    const TouchList& allTouches() const { return touches_; }

private:
    double timestamp_;
    TouchList touches_;
};

// One finger driven by tests and the UI driver: hit-tests at the start,
// feeds the gesture recognisers of the touched view and its ancestors, then
// the view (which passes what it does not handle up the responder chain).
class TouchSequence {
public:
    explicit TouchSequence(ViewPtr root) : root_(std::move(root)) {}
    ~TouchSequence();

    // False when nothing under the point takes touches.
    bool begin(Point inRoot);
    void move(Point inRoot);
    void end();
    void cancel();
    ViewPtr hitView() const { return touch_ ? touch_->view() : nullptr; }

    // Down and up at one point of the root. Returns the touched view or null.
    static ViewPtr tap(const ViewPtr& root, Point inRoot);
    // Taps the centre of `view`, through the root of its hierarchy.
    static ViewPtr tapView(const ViewPtr& view);

private:
    void deliver(TouchPhase phase);

    ViewPtr root_;
    std::shared_ptr<Touch> touch_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    bool viewCancelled_ = false;
};

} // namespace ui
