/*
 * The logged-in header: a gradient layer behind an asset summary view that fills it edge to edge.
 * setSubviewsPropertiesWithTotal writes the amounts and decides whether the arrow shows.
 * setAssetInfoView moves and shows or hides the strip and sets the matching height. reset returns
 * every label to zero and the view to its closed height.
 */
#include "mine/page/QVMMineLoginedView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIView/UIView+BFExtension.h"
#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineAssetInfoView.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

std::shared_ptr<QVMMineLoginedView> QVMMineLoginedView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMMineLoginedView>(frame);
    view->build();
    return view;
}

// The two heights differ by 40 scaled points, the strip's height. On a 667-tall screen they are
// 193 and 233.
double QVMMineLoginedView::closedHeight() { return mine_layout::scaledHeight(193); }

double QVMMineLoginedView::openHeight() { return mine_layout::scaledHeight(233); }

void QVMMineLoginedView::build() {
    setClipsToBounds(true);
    // The gradient is sized to the full screen bounds once, at build. The clipping above cuts it
    // to the view's current height, so a height change needs no gradient resize.
    gradientLayer_ = headerGradient(getFrame());
    layer()->addSublayer(gradientLayer_);
    addSubview(assetInfoView());
    layoutPageSubviews();
}

void QVMMineLoginedView::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::ViewPtr info = constrained(assetInfoView());
    ui::LayoutConstraint::activateConstraints({
        equal(info, A::Top, self()),
        equal(info, A::Left, self()),
        equal(info, A::Bottom, self()),
        equal(info, A::Right, self()),
    });
}

std::shared_ptr<ui::GradientLayer> QVMMineLoginedView::headerGradient(const ui::Rect& frame) {
    auto gradient = ui::GradientLayer::create();
    // Runs from 0xEF634A at the top left to 0xDE2E43 at the bottom right.
    gradient->setColors({ext::colorWithHEX(0xEF634A), ext::colorWithHEX(0xDE2E43)});
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 1});
    gradient->setFrame(frame);
    return gradient;
}

const std::shared_ptr<QVMMineAssetInfoView>& QVMMineLoginedView::assetInfoView() {
    if (!assetInfoView_) assetInfoView_ = QVMMineAssetInfoView::create();
    return assetInfoView_;
}

ui::Rect QVMMineLoginedView::getFrame() const { return gfx::Screen::main()->bounds(); }

void QVMMineLoginedView::setSubviewsPropertiesWithTotal(const std::optional<double>& total,
                                                        const std::optional<double>& lastIncome,
                                                        const std::optional<double>& totalIncome,
                                                        const std::optional<double>& totalTransit) {
    const auto& info = assetInfoView();
    // The arrow shows only when showsTransit accepts the amount. When it is hidden, the transit
    // label keeps whatever text it had before.
    if (!QVMAssetModel::showsTransit(totalTransit)) {
        info->arrowButton()->setHidden(true);
    } else {
        info->arrowButton()->setHidden(false);
        info->confirmMoneyLabel()->setText(QVMAssetModel::moneyText(totalTransit));
    }
    // All three figures are written whether or not there is an amount in transit.
    info->totalAssetLabel()->setText(QVMAssetModel::moneyText(total));
    info->yetProfitLabel()->setText(QVMAssetModel::moneyText(lastIncome));
    info->totalProfitLabel()->setText(QVMAssetModel::moneyText(totalIncome));
}

// With open true, the strip goes back under the band, the view takes the closed height and the
// strip hides. With open false, the strip moves above the band, the view grows to the open height
// and the strip shows. The completion runs at once, with no animation.
void QVMMineLoginedView::setAssetInfoView(bool open, const std::function<void()>& completion) {
    const auto& info = assetInfoView();
    info->updateSubviews(!open);
    ext::setHeight(*this, open ? closedHeight() : openHeight());
    info->waitConfirmView()->setHidden(open);
    if (completion) completion();
}

// Leaves the view as setAssetInfoView(true) would, but with every amount back at "0.00" and the
// arrow hidden and unselected.
void QVMMineLoginedView::reset() {
    const auto& info = assetInfoView();
    for (const auto& label : {info->totalAssetLabel(), info->yetProfitLabel(), info->totalProfitLabel(),
                              info->confirmMoneyLabel()})
        label->setText("0.00");
    info->arrowButton()->setHidden(true);
    info->arrowButton()->setSelected(false);
    info->updateSubviews(false);
    info->waitConfirmView()->setHidden(true);
    ext::setHeight(*this, closedHeight());
}
