#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace ui {

// A thin bar filled to its progress (0 to 1).
class ProgressView : public View {
public:
    static std::shared_ptr<ProgressView> create(const Rect& frame = {});
    explicit ProgressView(const Rect& frame = {}) : View(frame) {}

    double progress() const { return progress_; }
    // Clamped to 0..1.
    void setProgress(double p, bool animated = false);
    std::optional<Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c) { progressTint_ = c; }
    std::optional<Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c) { trackTint_ = c; }

    Size sizeThatFits(Size size) const override { return {size.width, 2}; }
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    double progress_ = 0;
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
};

} // namespace ui
