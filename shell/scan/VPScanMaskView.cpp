/*
 * Dims the area around the square scan window, outlines the window, marks its corners and moves
 * the scan line down inside it. prepare works out the window from a size, adds the line and starts
 * a repeating timer if no valid one exists. prepare runs when the view enters a window and again
 * on every drawing. Each timer tick puts the line back at the window's top and animates it to the
 * bottom over kSweepDuration. stopAnimation hides and detaches the line and ends the timer;
 * scanStartAnimation re-adds the line and restarts the timer. The timer holds the view only
 * weakly.
 */
#include "shell/scan/VPScanMaskView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "shell/scan/VPScanLineView.h"

namespace {

constexpr double kNavigationHeight = 64;
constexpr double kRaise = 40;
constexpr double kDimAlpha = 0.3;
constexpr double kCornerArm = 10;
constexpr double kCornerLine = 2;

double screenScale() { return gfx::Screen::main()->scale(); }

} // namespace

VPScanMaskView::VPScanMaskView(const ui::Rect& frame, double side) : ui::View(frame), width(side) {}

VPScanMaskView::~VPScanMaskView() {
    if (auto timer = lineTimer_.lock()) timer->invalidate();
    fnd::logf("VPScanMaskView dealloc");
}

ui::Rect VPScanMaskView::windowRect(ui::Size size, double side) {
    // The window is centred horizontally. Vertically it is centred in the height left after a
    // 64-point bar, then raised 40 points. Example: size 375×667 and side 222 give x = 76.5 and y
    // = (667 − 64 − 222) / 2 − 40 = 150.5.
    return {(size.width - side) / 2, (size.height - kNavigationHeight - side) / 2 - kRaise, side, side};
}

const std::shared_ptr<VPScanLineView>& VPScanMaskView::lineView() {
    if (!lineView_) {
        // The line is three device pixels tall and takes the window values current at its first
        // call. prepare sets those values before it asks for the line.
        lineView_ = std::make_shared<VPScanLineView>(ui::Rect(maskLeft_, maskTop_, maskWidth_, 3 / screenScale()));
        lineView_->setBackgroundColor(ui::Color::clearColor());
    }
    return lineView_;
}

void VPScanMaskView::prepare(ui::Size size) {
    // A zero or negative width falls back to kDefaultWidth, which is 240.
    if (width <= 0) width = kDefaultWidth;
    const ui::Rect window = windowRect(size, width);
    maskWidth_ = width;
    maskLeft_ = window.x();
    maskTop_ = window.y();
    addSubview(lineView());
    if (!hasLineTimer()) startLineTimer();
}

void VPScanMaskView::didMoveToWindow() {
    ui::View::didMoveToWindow();
    // Shown: the window and the line start as they would at the first drawing.
    if (window()) prepare(bounds().size);
}

void VPScanMaskView::drawRect(gfx::Canvas& canvas, const ui::Rect& rect) {
    prepare(rect.size);
    const double L = maskLeft_, T = maskTop_, w = maskWidth_;

    canvas.beginPath();
    canvas.addRect(rect);
    canvas.addRect(ui::Rect(L, T, w, w));
    canvas.fillPath(ui::Color::blackColor().withAlpha(kDimAlpha), true);

    canvas.strokeRect(ui::Rect(L, T, w, w), ui::Color::whiteColor(), 1 / screenScale());

    // Each corner is an L shape with two 10-point arms, set 1 point inside the outline. Each row
    // gives the arm end, the corner point and the other arm end, in the order top-left,
    // bottom-left, top-right, bottom-right.
    const ui::Point corners[4][3] = {
        {{L + 1 + kCornerArm, T + 1}, {L + 1, T + 1}, {L + 1, T + 1 + kCornerArm}},
        {{L + 1, T + w - 1 - kCornerArm}, {L + 1, T + w - 1}, {L + 1 + kCornerArm, T + w - 1}},
        {{L + w - 1 - kCornerArm, T + 1}, {L + w - 1, T + 1}, {L + w - 1, T + 1 + kCornerArm}},
        {{L + w - 1, T + w - 1 - kCornerArm}, {L + w - 1, T + w - 1}, {L + w - 1 - kCornerArm, T + w - 1}},
    };
    for (const auto& corner : corners) {
        canvas.beginPath();
        canvas.moveTo(corner[0]);
        canvas.lineTo(corner[1]);
        canvas.lineTo(corner[2]);
        canvas.strokePath(borderColor, kCornerLine);
    }
}

bool VPScanMaskView::hasLineTimer() const {
    auto timer = lineTimer_.lock();
    return timer && timer->isValid();
}

void VPScanMaskView::startLineTimer() {
    // The timer captures the view weakly so the repeating timer does not keep the mask alive. A
    // tick that finds the view gone invalidates the timer.
    std::weak_ptr<VPScanMaskView> weak = std::static_pointer_cast<VPScanMaskView>(self());
    auto timer = fnd::Timer::scheduled(kSweepDuration, true, [weak](fnd::Timer& t) {
        if (auto mask = weak.lock())
            mask->scanningAnimation();
        else
            t.invalidate();
    });
    lineTimer_ = timer;
    // Firing at once starts the first sweep now rather than after 2 s.
    timer->fire();
}

void VPScanMaskView::scanningAnimation() {
    auto line = lineView();
    ui::Rect frame = line->frame();
    // The line jumps back to the window's top before the animation, so each tick starts a fresh
    // sweep instead of continuing from the bottom.
    frame.origin.y = maskTop_;
    line->setFrame(frame);
    // The end point stops the line's own height above the window's lower edge, so the whole line
    // stays inside the window.
    const double bottom = maskTop_ + width - frame.height();
    ui::View::animateWithDuration(kSweepDuration, [&] {
        ui::Rect end = line->frame();
        end.origin.y = bottom;
        line->setFrame(end);
    });
}

void VPScanMaskView::stopAnimation() {
    auto line = lineView();
    line->setHidden(true);
    line->removeFromSuperview();
    if (auto timer = lineTimer_.lock()) timer->invalidate();
}

void VPScanMaskView::scanStartAnimation() {
    auto line = lineView();
    addSubview(line);
    line->setHidden(false);
    if (!hasLineTimer()) startLineTimer();
}
