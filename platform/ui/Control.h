#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PressDelay.h"
#include "platform/ui/View.h"

namespace ui {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};
using ControlEvents = unsigned;

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into events and sends actions for them. In a
// scroll view its highlight waits for the touch to stay (PressDelay), as
// cells' does.
// An action is (weak target identity, action name, one event) → callback:
// adding the same triple again changes nothing, so it still acts once.
// A target that has gone away is skipped. A disabled control still takes
// its touches and ignores them: they never reach what lies under it.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    explicit Control(const Rect& frame = {}) : View(frame) {}

    // Null target with an empty name: an anonymous action, never merged.
    void addTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events,
                   Action fn);
    void addTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events,
                   std::function<void()> fn);
    // Null target: every target; empty action: every action of the target.
    void removeTarget(const std::shared_ptr<void>& target, const std::string& action, ControlEvents events);
    // The number of actions that one event would run.
    size_t actionCount(ControlEvent event) const;
    std::vector<std::string> actionsForTarget(const std::shared_ptr<void>& target, ControlEvent event) const;
    void sendActionsForControlEvents(ControlEvents events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool on);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool on);
    // Normal, or the highlighted, disabled and selected flags.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { hAlign_ = a; setNeedsLayout(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { vAlign_ = a; setNeedsLayout(); }

    void touchesBegan(const TouchList& touches, const Event& event) override;
    void touchesMoved(const TouchList& touches, const Event& event) override;
    void touchesEnded(const TouchList& touches, const Event& event) override;
    void touchesCancelled(const TouchList& touches, const Event& event) override;

protected:
    // A finished tap inside the control, before the touch-up actions.
    virtual void didTapInside() {}
    virtual void stateDidChange() {}

private:
    struct Entry {
        std::weak_ptr<void> target;
        bool hasTarget;
        std::string action;
        ControlEvent event;
        Action fn;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    PressDelay pressDelay_;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
};

} // namespace ui
