#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

// A spinner; hidden while stopped unless told otherwise. While it runs its
// brightest spoke steps round on the app's clock (a turn a second), drawn
// as of the clock's now: nothing runs to turn it, so it keeps no loop or
// command busy, and whoever shows the screen redraws it at its steps.
class ActivityIndicatorView : public View {
public:
    static constexpr int kSteps = 12;
    static constexpr double kStepsPerSecond = 12;

    static std::shared_ptr<ActivityIndicatorView> create(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorStyle s);
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c) { color_ = c; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The step it shows now (0 while stopped), and the clock's time of its
    // next step (infinite while stopped).
    int currentStep() const;
    double nextStepDate() const;

    Size sizeThatFits(Size) const override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    bool animating_ = false;
    double started_ = 0;  // the clock's time it started turning at
};

} // namespace ui
