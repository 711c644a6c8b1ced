#pragma once

#include <optional>

#include "platform/ui/View.h"

// A percentage disk: a back disk with a wedge from the bottom clockwise, or
// the whole disk in the finish colour at 100 %.
class ProgressView : public ui::View {
public:
    explicit ProgressView(const ui::Rect& frame = {});

    float percent() const { return percent_; }
    void setPercent(float percent);
    // Ring width of the centre disk; stored only.
    float width() const { return width_; }
    void setWidth(float width) { width_ = width; }

    // Unset: white, light grey, green and blue.
    std::optional<ui::Color> centerColor;
    std::optional<ui::Color> arcBackColor;
    std::optional<ui::Color> arcFinishColor;
    std::optional<ui::Color> arcUnfinishColor;

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
    // An inner disk of radius w/2 - width (5 when width is 0).
    void addCenterBack(gfx::Canvas& canvas) const;
    // The circle view's percentage text in the finish or unfinish colour.
    void addCenterLabel(gfx::Canvas& canvas) const;

private:
    float percent_ = 0;
    float width_ = 0;
};
