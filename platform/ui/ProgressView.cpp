/*
 * Draws a bar whose filled part is drawn_. setProgress either sets drawn_ at once or eases it
 * toward the new value with a repeating main-run-loop timer at 60 frames a second. progress_ is
 * the target, and drawn_ trails it while a fill runs.
 */
#include "platform/ui/ProgressView.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<ProgressView> ProgressView::create(const Rect& frame) { return std::make_shared<ProgressView>(frame); }

namespace {
constexpr double kFillFrame = 1.0 / 60;
}

ProgressView::~ProgressView() { stopFill(); }

void ProgressView::stopFill() {
    if (fill_) fill_->invalidate();
    fill_.reset();
}

void ProgressView::setProgress(double p, bool animated) {
    progress_ = std::clamp(p, 0.0, 1.0);
    stopFill();
    // No timer is needed when the bar already shows the target.
    if (!animated || drawn_ == progress_) {
        drawn_ = progress_;
        setNeedsDisplay();
        return;
    }
    // The fill starts from drawn_, not from the old progress, so retargeting mid-fill carries on
    // from where the bar is.
    const double from = drawn_, to = progress_, began = fnd::Clock::shared().now();
    std::weak_ptr<ProgressView> weak = std::static_pointer_cast<ProgressView>(self());
    fill_ = fnd::Timer::create(kFillFrame, true, [weak, from, to, began](fnd::Timer& t) {
        auto bar = weak.lock();
        if (!bar) return t.invalidate();
        const double f = std::clamp((fnd::Clock::shared().now() - began) / kFillSeconds, 0.0, 1.0);
        // Example: from 0 to 1, halfway through (f is 0.5), the fill shows 1 - 0.25 = 0.75.
        bar->drawn_ = from + (to - from) * (1 - (1 - f) * (1 - f));  // ease out
        bar->setNeedsDisplay();
        // The last frame lands exactly on `to`, since f is clamped to 1.
        if (f >= 1) bar->stopFill();
    });
    fnd::RunLoop::main().addTimer(fill_, fnd::RunLoopMode::Common);
}

void ProgressView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    canvas.fillRect(b, trackTint_.value_or(Color::fromHex(0xB8B8B8)));
    canvas.fillRect(Rect(b.x(), b.y(), b.width() * drawn_, b.height()), progressTint_.value_or(tintColor()));
}

} // namespace ui
