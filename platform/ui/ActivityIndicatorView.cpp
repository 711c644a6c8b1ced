#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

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
    setFrame(Rect(frame().origin, sizeThatFits({})));
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    if (!animating_) setHidden(on);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const {
    double side = style_ == ActivityIndicatorStyle::WhiteLarge ? 37 : 20;
    return {side, side};
}

void ActivityIndicatorView::drawRect(gfx::Canvas& canvas, const Rect&) {
    Rect b = bounds();
    Color c = color_.value_or(style_ == ActivityIndicatorStyle::Gray ? Color::grayColor() : Color::whiteColor());
    double r = std::min(b.width(), b.height()) / 2;
    for (int i = 0; i < 12; ++i) {
        double a = i * 3.14159265358979323846 / 6;
        Point from{b.midX() + r * 0.45 * std::cos(a), b.midY() + r * 0.45 * std::sin(a)};
        Point to{b.midX() + r * 0.9 * std::cos(a), b.midY() + r * 0.9 * std::sin(a)};
        canvas.strokeLine(from, to, c.withAlpha(0.25 + 0.75 * i / 11.0), r * 0.16);
    }
}

} // namespace ui
