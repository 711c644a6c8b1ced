#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace fnd {
class Timer;
}
class VPScanLineView;

// Dims everything around the square scan window, outlines it, marks its
// corners and sweeps the scan line from its top to its bottom every 2 s.
class VPScanMaskView : public ui::View {
public:
    static constexpr double kDefaultWidth = 240;
    static constexpr double kSweepDuration = 2.0;

    VPScanMaskView(const ui::Rect& frame, double width);
    ~VPScanMaskView() override;

    double width;
    ui::Color borderColor = ui::Color::whiteColor();

    // Made on first use.
    const std::shared_ptr<VPScanLineView>& lineView();
    double maskLeft() const { return maskLeft_; }
    double maskTop() const { return maskTop_; }
    double maskWidth() const { return maskWidth_; }
    std::shared_ptr<fnd::Timer> lineTimer() const { return lineTimer_.lock(); }

    void scanStartAnimation();
    void scanningAnimation();
    void stopAnimation();

    // The window for a size: the same square as the scan view's scan window.
    static ui::Rect windowRect(ui::Size size, double side);

    void drawRect(gfx::Canvas& canvas, const ui::Rect& rect) override;
    void didMoveToWindow() override;

private:
    // Works out the window for the size and starts the line (once).
    void prepare(ui::Size size);
    void startLineTimer();
    bool hasLineTimer() const;

    std::shared_ptr<VPScanLineView> lineView_;
    double maskLeft_ = 0;
    double maskTop_ = 0;
    double maskWidth_ = 0;
    std::weak_ptr<fnd::Timer> lineTimer_;
};
