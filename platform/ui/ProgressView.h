#pragma once

#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}

namespace ui {

// A thin bar filled to its progress (0 to 1).
class ProgressView : public View {
public:
    static std::shared_ptr<ProgressView> create(const Rect& frame = {});
    explicit ProgressView(const Rect& frame = {}) : View(frame) {}

    ~ProgressView() override;

    double progress() const { return progress_; }
    // Clamped to 0..1. Animated: the fill moves there over kFillSeconds on
    // the clock, from where it is drawn now.
    void setProgress(double p, bool animated = false);
    // The part drawn filled now.
    double drawnProgress() const { return drawn_; }
    static constexpr double kFillSeconds = 0.25;
    std::optional<Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c) { progressTint_ = c; }
    std::optional<Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c) { trackTint_ = c; }

    Size sizeThatFits(Size size) const override { return {size.width, 2}; }
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    void stopFill();

    double progress_ = 0;
    double drawn_ = 0;
    std::shared_ptr<fnd::Timer> fill_;
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
};

} // namespace ui
