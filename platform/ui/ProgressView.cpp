#include "platform/ui/ProgressView.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<ProgressView> ProgressView::create(const Rect& frame) { return std::make_shared<ProgressView>(frame); }

void ProgressView::setProgress(double p, bool) { progress_ = std::clamp(p, 0.0, 1.0); }

void ProgressView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    canvas.fillRect(b, trackTint_.value_or(Color::fromHex(0xB8B8B8)));
    canvas.fillRect(Rect(b.x(), b.y(), b.width() * progress_, b.height()), progressTint_.value_or(tintColor()));
}

} // namespace ui
