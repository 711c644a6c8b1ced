/*
 * Schedules a single timer on the main run loop, in common mode, that lights a view after kDelay.
 * It also tells whether any enclosing scroll view can scroll. Starting again stops the pending
 * timer first, so one delay has at most one timer waiting.
 */
#include "platform/ui/PressDelay.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ScrollView.h"

namespace ui {

void PressDelay::start(const std::shared_ptr<View>& view, std::function<void(View&)> light) {
    stop();
    std::weak_ptr<View> weak = view;
    timer_ = fnd::Timer::create(kDelay, false, [this, weak, light = std::move(light)](fnd::Timer&) {
        // The view owns this delay: while it lives, so does `this`.
        auto v = weak.lock();
        if (!v) return;
        // The timer is cleared before `light` runs, so isWaiting is false inside it and a later
        // stop returns false.
        timer_.reset();
        if (v->superview()) light(*v);
    });
    fnd::RunLoop::main().addTimer(timer_, fnd::RunLoopMode::Common);
}

bool PressDelay::stop() {
    if (!timer_) return false;
    std::exchange(timer_, nullptr)->invalidate();
    return true;
}

bool PressDelay::appliesTo(const View& view) {
    for (auto v = view.superview(); v; v = v->superview())
        if (v->isScrollView() && static_cast<const ScrollView&>(*v).isScrollEnabled()) return true;
    return false;
}

} // namespace ui
