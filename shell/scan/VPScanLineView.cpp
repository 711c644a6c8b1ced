/*
 * Builds the scan line as a gradient layer set beneath the view's other layers, and keeps that
 * layer matching the view's bounds whenever the frame or the bounds change. The layer is made
 * before either setter can run, which is why both setters check for it.
 */
#include "shell/scan/VPScanLineView.h"

#include "platform/ui/Layer.h"

VPScanLineView::VPScanLineView(const ui::Rect& frame) : ui::View(frame) {
    gradient_ = ui::GradientLayer::create();
    // The gradient runs across the middle height, from 10% to 90% of the width, so its colours
    // change from left to right. The stops are grey with opacity 0, 0.3, 0.5, 0.8, 0.5, 0.3, 0.
    gradient_->setStartPoint({0.1, 0.5});
    gradient_->setEndPoint({0.9, 0.5});
    const auto grey = [](unsigned level, double opacity) { return ui::Color::fromRGB255(level, level, level, opacity); };
    gradient_->setColors({grey(255, 0), grey(233, 0.3), grey(240, 0.5), grey(244, 0.8), grey(240, 0.5), grey(233, 0.3),
                          grey(255, 0)});
    gradient_->setFrame(bounds());
    // Lowest, so anything added later draws above it.
    layer()->insertSublayer(gradient_, 0);
}

void VPScanLineView::setFrame(const ui::Rect& frame) {
    ui::View::setFrame(frame);
    if (gradient_) gradient_->setFrame(bounds());
}

void VPScanLineView::setBounds(const ui::Rect& b) {
    ui::View::setBounds(b);
    if (gradient_) gradient_->setFrame(bounds());
}
