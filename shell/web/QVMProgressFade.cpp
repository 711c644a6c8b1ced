/*
 * Fades a view's alpha to zero with two timers on the main run loop. The repeating frame timer
 * sets alpha from elapsed clock time, and the one-shot end timer forces alpha to 0, stops the
 * frames and calls done. Each start first stops any fade already running.
 */
#include "shell/web/QVMProgressFade.h"

#include <algorithm>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace {
constexpr double kFadeFrame = 1.0 / 60;
}

QVMProgressFade::~QVMProgressFade() { stop(); }

void QVMProgressFade::stop() {
    if (frames_) frames_->invalidate();
    if (end_) end_->invalidate();
    frames_.reset();
    end_.reset();
}

void QVMProgressFade::start(const std::shared_ptr<ui::View>& bar, double delay, double seconds,
                            std::function<void()> done) {
    stop();
    if (!bar) return;
    std::weak_ptr<ui::View> weak = bar;
    // Alpha is read once, at start. For example, with alpha 0.8 and seconds 0.5, at 0.25 s past
    // from, f is 0.5 and alpha becomes 0.4.
    const double from = fnd::Clock::shared().now() + delay, alpha = bar->alpha();
    frames_ = fnd::Timer::create(kFadeFrame, true, [weak, from, seconds, alpha](fnd::Timer& t) {
        auto view = weak.lock();
        if (!view) return t.invalidate();
        const double f = (fnd::Clock::shared().now() - from) / seconds;
        // During the delay f is zero or negative, so alpha is left unchanged until the fade
        // begins.
        if (f > 0) view->setAlpha(alpha * std::max(0.0, 1 - f));
    });
    fnd::RunLoop::main().addTimer(frames_, fnd::RunLoopMode::Common);
    // The end at its time exactly, whatever the frames' steps.
    end_ = fnd::Timer::create(delay + seconds, false, [this, weak, done = std::move(done)](fnd::Timer&) {
        if (frames_) frames_->invalidate();
        frames_.reset();
        if (auto view = weak.lock()) view->setAlpha(0);
        if (done) done();
    });
    fnd::RunLoop::main().addTimer(end_, fnd::RunLoopMode::Common);
}
