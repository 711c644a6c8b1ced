#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

namespace ui {

class ActivityIndicatorView;
class Label;

enum class ProgressHUDMode { Indeterminate, Text };

// A HUD added to a view: a dark rounded box with a spinner and/or a text,
// centred over the view. Several may be shown at once; each hides on its
// own (after a delay on the clock) and leaves its view when hidden. It lets
// touches through.
class ProgressHUD : public View {
public:
    static constexpr double kFadeDuration = 0.3;

    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, bool animated);
    // A text HUD that hides itself after `seconds`.
    static std::shared_ptr<ProgressHUD> showText(const ViewPtr& view, const std::string& text, double seconds);
    static std::vector<std::shared_ptr<ProgressHUD>> HUDsForView(const ViewPtr& view);
    // Hides the top-most HUD of the view; false when it has none.
    static bool hideHUDForView(const ViewPtr& view, bool animated);

    explicit ProgressHUD(const Rect& frame);
    ~ProgressHUD() override;

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode m);
    const std::string& labelText() const;
    void setLabelText(const std::string& text);
    const std::string& detailsLabelText() const;
    void setDetailsLabelText(const std::string& text);
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool on) { removeOnHide_ = on; }
    void setCompletionBlock(std::function<void()> fn) { completion_ = std::move(fn); }

    // Shown and not yet hidden (a fading HUD is no longer shown).
    bool isShown() const { return shown_; }
    void show(bool animated);
    void hideAnimated(bool animated);
    void hideAnimated(bool animated, double afterDelay);

    void layoutSubviews() override;

private:
    void build();
    void finishHide();

    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::shared_ptr<View> bezel_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Label> label_, details_;
    bool removeOnHide_ = true;
    bool shown_ = false;
    std::function<void()> completion_;
    std::shared_ptr<fnd::Timer> hideTimer_;
};

} // namespace ui
