/*
 * Draws a centred row of page dots and moves the current page by one on a tap either side of the
 * current dot. The page count and current page are kept in range by the setters.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/ui/Touch.h"

namespace ui {

namespace {
constexpr double kDot = 7;
// Dots of n pages need 7 + 16 × (n - 1) points of width.
constexpr double kPitch = 16;  // centre to centre
} // namespace

std::shared_ptr<PageControl> PageControl::create(const Rect& frame) { return std::make_shared<PageControl>(frame); }

void PageControl::setNumberOfPages(int n) {
    // A negative count becomes 0, and the current page is clamped again.
    pages_ = std::max(0, n);
    setCurrentPage(current_);
}

// With no pages the range is [0, 0], so the page is 0.
void PageControl::setCurrentPage(int page) { current_ = std::clamp(page, 0, std::max(0, pages_ - 1)); }

Size PageControl::sizeForNumberOfPages(int n) const {
    if (n <= 0) return {0, 37};
    // Example: 3 pages give 7 + 32 = 39 by 37.
    return {kDot + kPitch * double(n - 1), 37};
}

Point PageControl::dotCenter(int i) const {
    Rect b = bounds();
    double width = sizeForNumberOfPages(pages_).width;
    // Example: bounds 100 wide with 3 pages puts dots at x 34, 50 and 66.
    return {b.midX() - width / 2 + kDot / 2 + kPitch * double(i), b.midY()};
}

void PageControl::touchesEnded(const TouchList& touches, const Event& event) {
    // Tracking state is read before the base class handles the end of the touch.
    bool wasTracking = isTracking();
    Control::touchesEnded(touches, event);
    if (!wasTracking || !isTouchInside() || touches.empty() || pages_ <= 0) return;
    Point p = touches.front()->locationInView(self());
    // A tap at the dot's exact centre goes forward.
    int next = p.x < dotCenter(current_).x ? current_ - 1 : current_ + 1;
    if (next < 0 || next >= pages_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::drawRect(gfx::Canvas& canvas, const Rect&) {
    if (pages_ == 0 || (hidesForSingle_ && pages_ == 1)) return;
    for (int i = 0; i < pages_; ++i) {
        Point c = dotCenter(i);
        Color color = i == current_ ? currentTint_.value_or(Color::whiteColor())
                                    : dotTint_.value_or(Color::withWhite(1, 0.2));
        canvas.fillEllipse(Rect(c.x - kDot / 2, c.y - kDot / 2, kDot, kDot), color);
    }
}

} // namespace ui
