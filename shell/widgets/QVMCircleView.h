#pragma once

#include <optional>
#include <string>

#include "platform/ui/View.h"

// A percentage ring: a grey circle, a red arc from the bottom clockwise and
// the percentage in its middle.
class QVMCircleView : public ui::View {
public:
    explicit QVMCircleView(const ui::Rect& frame = {});

    float percent() const { return percent_; }
    void setPercent(float percent);

    // The centre text: "100%" at 1, "%0.2f%%" from 0 to below 1, none otherwise.
    static std::optional<std::string> percentText(float percent);
    // Bold 13 for a text below 100 %, else 14.
    static double percentFontSize(float percent);

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;

private:
    float percent_ = 0;
};
