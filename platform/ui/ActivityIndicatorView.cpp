/*
 * A spinner view that starts hidden and ignores touches, sized 37 points square for the large
 * style and 20 otherwise. startAnimating records the clock time when turning begins. currentStep
 * and nextStepDate work out the shown step from the time since then, at twelve steps a second, so
 * nothing has to tick. drawRect paints the twelve spokes shaded by how far each lies from that
 * step.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <limits>

#include "platform/foundation/Clock.h"
#include "platform/graphics/Canvas.h"

namespace ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(ActivityIndicatorStyle style) {
    return std::make_shared<ActivityIndicatorView>(style);
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    double side = style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    setFrame(Rect(0, 0, side, side));
    setUserInteractionEnabled(false);
    setHidden(true);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorStyle s) {
    style_ = s;
    // Keeps the origin and takes the new style's side, so a style change resizes the view in
    // place.
    setFrame(Rect(frame().origin, sizeThatFits({})));
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // Only a stopped spinner is hidden or shown here; a running one stays visible until
    // stopAnimating.
    if (!animating_) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
    // A repeated start while running keeps the first start time, so the step does not jump back to
    // 0.
    if (!animating_) started_ = fnd::Clock::shared().now();
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

namespace {
// Whole steps since the start (a hair of rounding does not hold a step back).
double stepsSince(double started) {
    // At 0.5 s this gives floor(6.001) = 6; at 1/12 s, where the product may come out as 0.99999,
    // the 1e-3 still lifts it to 1.
    return std::floor((fnd::Clock::shared().now() - started) * ActivityIndicatorView::kStepsPerSecond + 1e-3);
}
} // namespace

int ActivityIndicatorView::currentStep() const {
    if (!animating_) return 0;
    const double steps = stepsSince(started_);
    // The count wraps every turn, so 30 steps show as step 6. A negative count from a clock set
    // back shows as step 0.
    return steps <= 0 ? 0 : static_cast<int>(std::fmod(steps, kSteps));
}

double ActivityIndicatorView::nextStepDate() const {
    if (!animating_) return std::numeric_limits<double>::infinity();
    const double steps = stepsSince(started_);
    // A clock set back before the start: its first step is a step from now.
    if (steps < 0) return fnd::Clock::shared().now() + 1 / kStepsPerSecond;
    // Started at 10.0 with now at 10.2 gives 2 steps, so the next one is due at 10 + 3/12 = 10.25.
    return started_ + (steps + 1) / kStepsPerSecond;
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    double side = style_ == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}

void ActivityIndicatorView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    Color c = color_.value_or(style_ == ActivityIndicatorStyle::Gray ? Color::grayColor() : Color::whiteColor());
    // Spokes run from 0.45 to 0.9 of half the shorter side, with a width of 0.16 of that.
    double r = std::min(b.width(), b.height()) / 2;
    const int step = currentStep();
    for (int i = 0; i < kSteps; ++i) {
        double a = i * 2 * 3.14159265358979323846 / kSteps;
        Point from{b.midX() + r * 0.45 * std::cos(a), b.midY() + r * 0.45 * std::sin(a)};
        Point to{b.midX() + r * 0.9 * std::cos(a), b.midY() + r * 0.9 * std::sin(a)};
        // The brightest spoke moves on clockwise by one a step, the others fading behind it.
        const int age = (i - step + kSteps) % kSteps;
        // Alpha rises from 0.25 at age 0 to 1.0 at age 11. At step 3, spoke 3 gets 0.25 and spoke
        // 2 gets 1.0.
        canvas.strokeLine(from, to, c.withAlpha(0.25 + 0.75 * age / double(kSteps - 1)), r * 0.16);
    }
}

} // namespace ui
