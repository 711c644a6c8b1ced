/*
 * Builds the asset summary once and then only moves its strip. Each accessor makes its subview on
 * first call and returns that same object afterwards, so build, the layout and any outside setter
 * all act on the same instances. build places the subviews in three groups: the view itself, the
 * band and the strip. layoutPageSubviews then fixes every position except the strip's.
 * updateSubviews alone swaps the strip's placement constraints, leaving all others untouched.
 */
#include "mine/page/QVMMineAssetInfoView.h"

#include "Tool/Category/UIFont/UIFont+Size.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Design height of the divider in points. It is used as is on two screen heights and scaled with
// the screen width on every other.
constexpr double kDividerHeight = 47;

// White, centred, in the system font of the screen-scaled size.
std::shared_ptr<ui::Label> figureLabel(const char* text, double size) {
    auto label = ui::Label::create();
    label->setText(text);
    label->setFont(gfx::Font::systemFont(ext::customUIFontSize(size)));
    label->setTextColor(ui::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

// build runs right after construction, so the returned view already holds its subviews and
// constraints. A view made with the default constructor alone has neither.
std::shared_ptr<QVMMineAssetInfoView> QVMMineAssetInfoView::create() {
    auto view = std::make_shared<QVMMineAssetInfoView>();
    view->build();
    return view;
}

const std::shared_ptr<ui::ImageView>& QVMMineAssetInfoView::waveBgImageView() {
    if (!waveBgImageView_) waveBgImageView_ = ui::ImageView::create(gfx::Image::named(kWaveImage));
    return waveBgImageView_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::totalAssetLabel() {
    // Each amount label starts at "0.00" and keeps it until the header writes a figure.
    if (!totalAssetLabel_) totalAssetLabel_ = figureLabel("0.00", 36);
    return totalAssetLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::subDescribLabel1() {
    if (!subDescribLabel1_) subDescribLabel1_ = figureLabel(kTotalCaption, 12);
    return subDescribLabel1_;
}

const ui::ViewPtr& QVMMineAssetInfoView::bottomView() {
    if (!bottomView_) {
        bottomView_ = ui::View::create();
        // The band clips its children, so any part of the wave, arrow or labels that falls past
        // the band's edges is cut off.
        bottomView_->setClipsToBounds(true);
    }
    return bottomView_;
}

const std::shared_ptr<ui::Button>& QVMMineAssetInfoView::arrowButton() {
    if (!arrowButton_) {
        // The arrow shows the down image normally and the up image while selected. It starts
        // hidden; the header unhides it only when there is an amount in transit.
        arrowButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        arrowButton_->setImage(gfx::Image::named(kArrowDownImage), ui::ControlStateNormal);
        arrowButton_->setImage(gfx::Image::named(kArrowUpImage), ui::ControlStateSelected);
        arrowButton_->setHidden(true);
    }
    return arrowButton_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::yetProfitLabel() {
    if (!yetProfitLabel_) yetProfitLabel_ = figureLabel("0.00", 24);
    return yetProfitLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::subDescribLabel2() {
    if (!subDescribLabel2_) subDescribLabel2_ = figureLabel(kLastIncomeCaption, 12);
    return subDescribLabel2_;
}

const ui::ViewPtr& QVMMineAssetInfoView::vLineView() {
    if (!vLineView_) {
        vLineView_ = ui::View::create();
        // A faint line: white at 15% opacity.
        vLineView_->setBackgroundColor(ui::Color::whiteColor().withAlpha(0.15));
    }
    return vLineView_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::totalProfitLabel() {
    if (!totalProfitLabel_) totalProfitLabel_ = figureLabel("0.00", 24);
    return totalProfitLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::subDescribLabel3() {
    if (!subDescribLabel3_) subDescribLabel3_ = figureLabel(kTotalIncomeCaption, 12);
    return subDescribLabel3_;
}

const ui::ViewPtr& QVMMineAssetInfoView::waitConfirmView() {
    if (!waitConfirmView_) {
        waitConfirmView_ = ui::View::create();
        // The strip starts hidden and stays so until the header opens it.
        waitConfirmView_->setHidden(true);
    }
    return waitConfirmView_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::confirmMoneyLabel() {
    if (!confirmMoneyLabel_) confirmMoneyLabel_ = figureLabel("0.00", 24);
    return confirmMoneyLabel_;
}

const std::shared_ptr<ui::Label>& QVMMineAssetInfoView::confirmLabel() {
    if (!confirmLabel_) confirmLabel_ = figureLabel(kTransitCaption, 12);
    return confirmLabel_;
}

// The strip is added before the band, so the band draws above it. That stacking is what lets the
// band cover the strip when it sits in its hidden place.
void QVMMineAssetInfoView::build() {
    addSubview(totalAssetLabel());
    addSubview(subDescribLabel1());
    addSubview(waitConfirmView());
    addSubview(bottomView());
    const auto& band = bottomView();
    band->addSubview(waveBgImageView());
    band->addSubview(arrowButton());
    band->addSubview(yetProfitLabel());
    band->addSubview(subDescribLabel2());
    band->addSubview(vLineView());
    band->addSubview(totalProfitLabel());
    band->addSubview(subDescribLabel3());
    const auto& strip = waitConfirmView();
    strip->addSubview(confirmMoneyLabel());
    strip->addSubview(confirmLabel());
    // Layout runs last, once every view has its parent.
    layoutPageSubviews();
}

void QVMMineAssetInfoView::layoutPageSubviews() {
    using namespace mine_layout;
    const ui::Size screen = gfx::Screen::main()->size();
    // Each income column is half the screen wide. At a width of 375 each is 187.5, the left one
    // pinned to the band's left and the right one to its right.
    const double halfWidth = screen.width * 0.5;
    // The height is cut to a whole number so it can be compared exactly with the two heights
    // below.
    const int screenHeight = static_cast<int>(screen.height);
    // A screen 736 or 667 tall keeps 47 points. A 320-wide screen of any other height gets 47 ×
    // 320 / 375 ≈ 40.1.
    const double dividerHeight = screenHeight == 736 || screenHeight == 667
                                     ? kDividerHeight
                                     : scaledWidth(kDividerHeight);
    const ui::ViewPtr view = self();
    // constrained switches each view to constraint placement before any constraint below refers to
    // it.
    const ui::ViewPtr total = constrained(totalAssetLabel()), totalCaption = constrained(subDescribLabel1()),
                      band = constrained(bottomView()), wave = constrained(waveBgImageView()),
                      arrow = constrained(arrowButton()), lastIncome = constrained(yetProfitLabel()),
                      lastIncomeCaption = constrained(subDescribLabel2()), divider = constrained(vLineView()),
                      totalIncome = constrained(totalProfitLabel()),
                      totalIncomeCaption = constrained(subDescribLabel3()), strip = constrained(waitConfirmView()),
                      transit = constrained(confirmMoneyLabel()), transitCaption = constrained(confirmLabel());
    // The total sits 30 scaled points below the top, with its caption overlapping it by 2. The
    // band fills the bottom, 110 scaled points high, with the wave in its lower 98. Captions sit
    // 20 above the band's bottom and figures 5 above their captions. The divider is centred and
    // ends 16 above the bottom. The strip's own place is left out here; only its labels are pinned
    // to it.
    ui::LayoutConstraint::activateConstraints({
        equal(total, A::CenterX, view),
        equal(total, A::Top, view, scaledHeight(30)),
        equal(totalCaption, A::CenterX, view),
        equal(totalCaption, A::Top, total, A::Bottom, -2),
        equal(band, A::Left, view),
        equal(band, A::Bottom, view),
        equal(band, A::Width, view),
        fixed(band, A::Height, scaledHeight(110)),
        equal(wave, A::Left, band),
        equal(wave, A::Bottom, band),
        equal(wave, A::Width, band),
        fixed(wave, A::Height, scaledHeight(98)),
        equal(arrow, A::CenterX, band),
        equal(arrow, A::Top, band, scaledHeight(10)),
        fixed(arrow, A::Width, 30),
        fixed(arrow, A::Height, 30),
        equal(lastIncomeCaption, A::Bottom, band, -20),
        equal(lastIncomeCaption, A::Left, band),
        fixed(lastIncomeCaption, A::Width, halfWidth),
        equal(lastIncome, A::Bottom, lastIncomeCaption, A::Top, -5),
        equal(lastIncome, A::Left, band),
        fixed(lastIncome, A::Width, halfWidth),
        equal(totalIncomeCaption, A::Bottom, band, -20),
        equal(totalIncomeCaption, A::Right, band),
        fixed(totalIncomeCaption, A::Width, halfWidth),
        equal(totalIncome, A::Bottom, totalIncomeCaption, A::Top, -5),
        equal(totalIncome, A::Right, band),
        fixed(totalIncome, A::Width, halfWidth),
        equal(divider, A::CenterX, band),
        equal(divider, A::Bottom, band, -16),
        fixed(divider, A::Width, 1),
        fixed(divider, A::Height, dividerHeight),
        equal(transit, A::Top, strip),
        equal(transit, A::CenterX, strip),
        equal(transitCaption, A::Top, transit, A::Bottom),
        equal(transitCaption, A::CenterX, strip),
    });
    // Gives the strip its first placement, in the hidden spot. Without this call the strip would
    // have no position or size at all.
    updateSubviews(false);
}

void QVMMineAssetInfoView::updateSubviews(bool show) {
    using namespace mine_layout;
    const ui::ViewPtr strip = waitConfirmView(), band = bottomView();
    // The previous placement is removed before the new one is added, so the two never conflict. On
    // the first call the list is still empty.
    ui::LayoutConstraint::deactivateConstraints(stripConstraints_);
    stripConstraints_ = {
        // Shown, it sits on the band and overlaps it by 7 points; hidden, the band covers it.
        show ? equal(strip, A::Bottom, band, A::Top, 7) : equal(strip, A::Top, band),
        fixed(strip, A::Height, scaledHeight(40)),
        equal(strip, A::Width, band),
        equal(strip, A::Left, band),
    };
    // The new set is kept in stripConstraints_ so the next call can remove it.
    ui::LayoutConstraint::activateConstraints(stripConstraints_);
    // The new placement takes effect at the next layout pass.
    setNeedsLayout();
}
