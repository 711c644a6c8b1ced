#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Touch.h"
#include "platform/ui/Types.h"

namespace ui {

class GestureRecognizer;

class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool shouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
};

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the touches of its view (and the view's subviews) and sends its
// actions when it recognises its gesture. Actions are (weak target identity,
// action name) → callback; adding the same pair twice keeps one.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    virtual ~GestureRecognizer() = default;

    void addTarget(const std::shared_ptr<void>& target, const std::string& action, Action fn);
    // A callback with no target; each call adds one.
    void addAction(Action fn) { addTarget(nullptr, "", std::move(fn)); }
    void removeTarget(const std::shared_ptr<void>& target, const std::string& action);
    size_t actionCount() const { return actions_.size(); }

    ViewPtr view() const { return view_.lock(); }
    GestureState state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    bool cancelsTouchesInView() const { return cancelsTouches_; }
    void setCancelsTouchesInView(bool on) { cancelsTouches_ = on; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

    // Location of the current (or last) touch in a view; null: the root.
    Point locationInView(const ViewPtr& view) const;

    // Driven by TouchSequence.
    virtual void touchesBegan(const std::shared_ptr<Touch>& touch) = 0;
    virtual void touchesMoved(const std::shared_ptr<Touch>& touch);
    virtual void touchesEnded(const std::shared_ptr<Touch>& touch) = 0;
    virtual void touchesCancelled(const std::shared_ptr<Touch>& touch);
    virtual void reset();
    // Whether a tap on a control should go to the control instead.
    virtual bool yieldsToControls() const { return false; }
    bool shouldReceive(const Touch& touch);

    // Set by View::addGestureRecognizer.
    void setView(const ViewPtr& view) { view_ = view; }

protected:
    // Moves to a recognising state and sends the actions (unless the
    // delegate refuses to begin, which fails the gesture).
    void transition(GestureState state);
    std::shared_ptr<Touch> touch_;

private:
    struct Entry {
        std::weak_ptr<void> target;
        bool hasTarget;
        std::string action;
        Action fn;
    };
    void sendActions();

    std::weak_ptr<View> view_;
    std::vector<Entry> actions_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouches_ = true;
};

// One tap of one finger: recognised when the touch ends within 10 points of
// where it began.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<TapGestureRecognizer> create() { return std::make_shared<TapGestureRecognizer>(); }
    static std::shared_ptr<TapGestureRecognizer> create(Action fn);

    void touchesBegan(const std::shared_ptr<Touch>& touch) override;
    void touchesMoved(const std::shared_ptr<Touch>& touch) override;
    void touchesEnded(const std::shared_ptr<Touch>& touch) override;
    bool yieldsToControls() const override { return true; }

private:
    Point start_;
};

} // namespace ui
