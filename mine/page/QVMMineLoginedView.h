#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace ui {
class GradientLayer;
}
class QVMMineAssetInfoView;

// The mine page's header for a logged-in user: the asset summary on a red
// gradient. H × 193 / 667 high with the pending-amount strip closed, 40/667
// of the screen height more with it open.
class QVMMineLoginedView : public ui::View {
public:
    static std::shared_ptr<QVMMineLoginedView> create(const ui::Rect& frame);
    explicit QVMMineLoginedView(const ui::Rect& frame) : ui::View(frame) {}

    const std::shared_ptr<ui::GradientLayer>& gradientLayer() const { return gradientLayer_; }
    // Made on first use.
    const std::shared_ptr<QVMMineAssetInfoView>& assetInfoView();

    // The four figures as money texts (none reads as 0). A pending amount
    // below 0.0001 hides the arrow and leaves the strip's figure as it was.
    void setSubviewsPropertiesWithTotal(const std::optional<double>& total, const std::optional<double>& lastIncome,
                                        const std::optional<double>& totalIncome,
                                        const std::optional<double>& totalTransit);
    // `open`: whether the strip is open now (the arrow is selected). Closes
    // an open strip or opens a closed one, resizes the header, then runs the
    // completion once.
    void setAssetInfoView(bool open, const std::function<void()>& completion);
    // The gradient's frame: the whole screen, of which the header shows the top.
    ui::Rect getFrame() const;
    // The look of a header that never had figures: every figure "0.00", no
    // arrow, the strip closed at the short height. For a logout, so the next
    // user never sees the last one's figures.
    void reset();

    // The headers' red gradient, top left to bottom right, in that frame.
    static std::shared_ptr<ui::GradientLayer> headerGradient(const ui::Rect& frame);

    // Header heights on this screen.
    static double closedHeight();
    static double openHeight();

private:
    void build();
    void layoutPageSubviews();

    std::shared_ptr<ui::GradientLayer> gradientLayer_;
    std::shared_ptr<QVMMineAssetInfoView> assetInfoView_;
};
