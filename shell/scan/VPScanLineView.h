#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {
class GradientLayer;
}

// The scan line: a horizontal band, clear at both ends, brightest near the middle.
class VPScanLineView : public ui::View {
public:
    explicit VPScanLineView(const ui::Rect& frame = {});

    const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return gradient_; }

    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;

private:
    std::shared_ptr<ui::GradientLayer> gradient_;
};
