/*
 * Lays out and fills one product card cell. loadInterface builds every subview with fixed frames
 * taken from the screen width, plus two stored constraints. awakeFromNib then styles the subviews,
 * hides the optional parts and wires the buy button, and layoutSubviews places the tag right after
 * the product name. configWithModel fills the labels from a QVMQueryModel and picks the look: a
 * QVMHomeQueryModel hides the button and shows the pale panel, while any other model shows the
 * button and moves the middle block up. setBuyButtonStatus sets the button's title and colour and
 * the canBuy flag that buyButtonClick checks before calling buyButtonBlock.
 */
#include "products/wealth/QVMFinanceCell.h"

#include <algorithm>
#include <cstdio>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIFont/UIFont+Size.h"
#include "Tool/Category/UIImage/UIImage+Help.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMHomeText.h"
#include "products/home/QVMQueryModel.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {

// Red marks the rate, the one buyable button state and the monthly payment mark; grey marks every
// other button state.
constexpr uint32_t kRed = 0xFC6368;
constexpr uint32_t kGrey = 0x9A9A9A;
constexpr uint32_t kBorderRed = 0xF56B67;
constexpr uint32_t kTagOrange = 0xFFA800;
constexpr uint32_t kMainText = 0x37434F;
constexpr uint32_t kSecondaryText = 0xA5A5A5;
constexpr uint32_t kPanel = 0xFAFAFA;
constexpr uint32_t kLine = 0xF2F2F2;

constexpr double kRateSize = 22;
constexpr double kMargin = 15;
constexpr double kTitleTop = 14;
constexpr double kTitleHeight = 20;
constexpr double kTagGap = 6;
constexpr double kTagPadding = 8;
constexpr double kButtonHeight = 40;
// The layout file's constants; the list and the home look change them.
constexpr double kFileMidViewTop = 49;
// In the list look the middle block starts 17 points below the title line instead of 49, because
// the line itself is hidden there.
constexpr double kListMidViewTop = 17;
// In the home look the panel's top sits 32 points above the middle block's top.
constexpr double kHomeSafeTop = -32;

// Pairs a product status with the button title shown for it.
struct ButtonState {
    long long status;
    const char* title;
};
// The grey states and the one red state; 11 counts down; others keep the button.
constexpr ButtonState kButtonStates[] = {
    {-4, "已流标"}, {-3, "已下架"}, {-2, "暂停投资"}, {-1, "待审核"}, {0, "立即购买"},
    {1, "已售罄"},  {2, "计息中"},  {3, "回款中"},   {4, "已结束"},
};

// Makes a label with a frame, a system font size and a hex text colour.
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, uint32_t color) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ext::colorWithHEX(color));
    return label;
}

using home::integerValue;

// A product counts as new-users-only only when both isBuy and contracttype read as 1.
bool forNewUsersOnly(const QVMQueryModel& p) { return integerValue(p.isBuy) == 1 && integerValue(p.contracttype) == 1; }

} // namespace

QVM_REGISTER_CELL_FILE(QVMFinanceCell);

void QVMFinanceCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    // The cell is as wide as the screen and kCellHeight tall; the content view takes the same
    // bounds.
    setFrame(ui::Rect(0, 0, width, kCellHeight));
    const auto& content = contentView();
    content->setFrame(bounds());
    content->setBackgroundColor(ui::Color::whiteColor());

    // The panel is inset 10 points on each side. It stays hidden until the home look shows it.
    safeBackgroundView = ui::View::create(ui::Rect(10, 0, width - 20, 100));
    safeBackgroundView->setBackgroundColor(ext::colorWithHEX(kPanel));
    safeBackgroundView->layer()->setCornerRadius(4);
    content->addSubview(safeBackgroundView);

    // The name starts half the screen wide; layoutSubviews later fits it to its text.
    financeTitleLabel = makeLabel(ui::Rect(kMargin, kTitleTop, width / 2, kTitleHeight), 16, kMainText);
    content->addSubview(financeTitleLabel);
    titleStateLabel = makeLabel(ui::Rect(kMargin, kTitleTop + 1, 40, 18), 12, 0xFFFFFF);
    titleStateLabel->setTextAlignment(gfx::TextAlignment::Center);
    content->addSubview(titleStateLabel);
    queryDesc = makeLabel(ui::Rect(width / 2, kTitleTop, width / 2 - kMargin, kTitleHeight), 12, kSecondaryText);
    queryDesc->setTextAlignment(gfx::TextAlignment::Right);
    content->addSubview(queryDesc);
    // A half-point line at y 44 separates the title row from the details.
    titleBottomLine = ui::View::create(ui::Rect(kMargin, 44, width - 2 * kMargin, 0.5));
    titleBottomLine->setBackgroundColor(ext::colorWithHEX(kLine));
    content->addSubview(titleBottomLine);

    // The rates on the left, term, amount and the monthly mark on the right.
    midView_ = ui::View::create(ui::Rect(0, 0, width, 60));
    content->addSubview(midView_);
    profitPercentLabel = makeLabel(ui::Rect(kMargin, 0, width / 2 - kMargin, 32), kRateSize, kRed);
    midView_->addSubview(profitPercentLabel);
    auto caption = makeLabel(ui::Rect(kMargin, 36, width / 2 - kMargin, 16), 12, kSecondaryText);
    caption->setText("预期年化收益率");
    midView_->addSubview(caption);
    // The right column fits the longest amounts on every screen.
    const double right = width * 0.52;
    const double detailSize = ext::customUIFontSize(13);
    investLimitLabel = makeLabel(ui::Rect(right, 0, width - right - kMargin, 18), detailSize, kMainText);
    midView_->addSubview(investLimitLabel);
    surplusPurchaseLabel = makeLabel(ui::Rect(right, 20, width - right - kMargin, 18), detailSize, kMainText);
    midView_->addSubview(surplusPurchaseLabel);
    // A 6 × 6 picture with a corner radius of 3 becomes a round dot.
    circleImageView = ui::ImageView::create(ui::Rect(right, 45, 6, 6));
    circleImageView->setImage(ext::imageWithColor(ext::colorWithHEX(kRed)));
    circleImageView->layer()->setCornerRadius(3);
    circleImageView->setClipsToBounds(true);
    midView_->addSubview(circleImageView);
    monthPayLabel = makeLabel(ui::Rect(right + 10, 40, 100, 16), 12, kRed);
    monthPayLabel->setText("按月付息");
    midView_->addSubview(monthPayLabel);

    // The interface file's button is of the system type: its title dims while touched.
    buyButton = ui::Button::buttonWithType(ui::ButtonType::System);
    // The button sits 15 points above the cell's bottom and is 40 points high, spanning the width
    // less both margins.
    buyButton->setFrame(ui::Rect(kMargin, kCellHeight - kMargin - kButtonHeight, width - 2 * kMargin, kButtonHeight));
    buyButton->titleLabel()->setFont(gfx::Font::systemFont(16));
    content->addSubview(buyButton);

    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    // Both constraints are kept because configWithModel changes this constant to 17 and
    // hidenButton changes the panel's to −32.
    midViewTopConstraint = LayoutConstraint::constraintWithItem(midView_, LayoutAttribute::Top, LayoutRelation::Equal,
                                                                titleBottomLine, LayoutAttribute::Bottom, 1,
                                                                kFileMidViewTop);
    safeTopConstraint = LayoutConstraint::constraintWithItem(safeBackgroundView, LayoutAttribute::Top,
                                                             LayoutRelation::Equal, midView_, LayoutAttribute::Top, 1,
                                                             0);
    LayoutConstraint::activateConstraints({midViewTopConstraint, safeTopConstraint});
}

void QVMFinanceCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    // No product is buyable until setBuyButtonStatus finds one on sale.
    canBuy = false;
    titleStateLabel->layer()->setCornerRadius(5);
    titleStateLabel->setClipsToBounds(true);
    titleStateLabel->setFont(gfx::Font::systemFont(12));
    titleStateLabel->setTextColor(ext::colorWithHEX(0xFFFFFF));
    titleStateLabel->setBackgroundColor(ext::colorWithHEX(kTagOrange));
    profitPercentLabel->setTextColor(ext::colorWithHEX(kRed));
    buyButton->layer()->setCornerRadius(5);
    buyButton->setClipsToBounds(true);
    buyButton->layer()->setBorderWidth(0);
    // The button stays hidden until configWithModel picks the list look.
    buyButton->setHidden(true);
    // The closure holds the cell weakly, so the button does not keep its own cell alive.
    std::weak_ptr<QVMFinanceCell> weak = std::static_pointer_cast<QVMFinanceCell>(self());
    buyButton->addTarget(self(), "buyButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->buyButtonClick();
    });
    safeBackgroundView->setHidden(true);
    // The panel goes behind all other content so it only shades the area behind the details.
    contentView()->sendSubviewToBack(safeBackgroundView);
    circleImageView->setHidden(true);
    monthPayLabel->setHidden(true);
}

void QVMFinanceCell::layoutSubviews() {
    QVMBaseCell::layoutSubviews();
    // The tag follows the name, as wide as its text.
    const double width = gfx::Screen::main()->size().width;
    // The name may take the width less both margins and 100 points left for the tag and
    // description, which is 245 on a 375-point screen.
    const double maxTitle = width - 2 * kMargin - 100;
    ui::Size title = financeTitleLabel->sizeThatFits(ui::Size{maxTitle, kTitleHeight});
    financeTitleLabel->setFrame(ui::Rect(kMargin, kTitleTop, std::min(title.width, maxTitle), kTitleHeight));
    ui::Size tag = titleStateLabel->sizeThatFits(ui::Size{200, 18});
    // The tag starts 6 points after the name's right edge and is 8 points wider than its text. For
    // example, a name 120 points wide ends at x 135, so the tag begins at x 141.
    titleStateLabel->setFrame(
        ui::Rect(financeTitleLabel->frame().maxX() + kTagGap, kTitleTop + 1, tag.width + kTagPadding, 18));
}

void QVMFinanceCell::configWithModel(const std::shared_ptr<QVMQueryModel>& model) {
    // A null model leaves the cell exactly as it was.
    if (!model) return;
    // Only the home model type gets the panel look; every other QVMQueryModel gets the button
    // look.
    if (std::dynamic_pointer_cast<QVMHomeQueryModel>(model)) {
        hidenButton();
    } else {
        buyButton->setHidden(false);
        titleBottomLine->setHidden(true);
        midViewTopConstraint->setConstant(kListMidViewTop);
        showOutBottomLine();
    }
    queryDesc->setText(model->queryDesc);
    financeTitleLabel->setText(model->contractName);
    // Cut by characters, never inside one.
    titleStateLabel->setText(fnd::text::utf16Length(model->actJb) > kTagLength
                                 ? fnd::text::truncateGraphemes(model->actJb, kTagLength)
                                 : model->actJb);
    // An empty tag text hides the tag entirely.
    titleStateLabel->setHidden(model->actJb.empty());
    // A nonzero extra rate shows as the base plus the extra, for example "8.5" and "1.2" give
    // "8.5+1.2%". Otherwise only "8.5%" is shown.
    if (fnd::textDoubleValue(model->interAdd) != 0)
        setAddProfitPercentLabelString(model->interEst + "+" + model->interAdd + "%");
    else
        setProfitPercentLabelString(model->interEst + "%");
    // The term is read as a whole number of days.
    investLimitLabel->setText("投资期限：" + std::to_string(integerValue(model->investLimitTime)) + "天");
    surplusPurchaseLabel->setText("剩余可购：" + model->surplusMoney + "元");
    setBuyButtonStatus(*model);
    // The dot and the monthly label show only for the monthly repayment method.
    const bool monthly = integerValue(model->repaymentmethod) == QVMQueryModel::kMonthlyRepayment;
    circleImageView->setHidden(!monthly);
    monthPayLabel->setHidden(!monthly);
    // A new layout pass refits the name and moves the tag for the new texts.
    setNeedsLayout();
}

void QVMFinanceCell::hidenButton() {
    buyButton->setHidden(true);
    // The panel is raised 32 points above the middle block.
    safeTopConstraint->setConstant(kHomeSafeTop);
    safeBackgroundView->setHidden(false);
    showOutBottomLine();
}

void QVMFinanceCell::setBuyButtonStatus(const QVMQueryModel& model) {
    // The new-users-only check wins over any status: the button is grey and the product cannot be
    // bought.
    if (forNewUsersOnly(model)) {
        setButtonText(kNewUsersOnlyTitle, false);
        canBuy = false;
        return;
    }
    canBuy = false;
    const long long status = integerValue(model.status);
    // A product not yet open gets the outlined countdown look and stays unbuyable.
    if (status == QVMQueryModel::kStatusNotOpen) {
        setButtonNoSell(model);
        return;
    }
    // A status missing from the table leaves canBuy false and the button as it was.
    for (const auto& state : kButtonStates) {
        if (state.status != status) continue;
        // Only the on-sale status gives a red, buyable button.
        const bool onSale = status == QVMQueryModel::kStatusOnSale;
        setButtonText(state.title, onSale);
        canBuy = onSale;
        return;
    }
}

void QVMFinanceCell::setButtonText(const std::string& text, bool redColor) {
    buyButton->setBackgroundColor(ext::colorWithHEX(redColor ? kRed : kGrey));
    buyButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    // The border is cleared because the countdown look may have set it to 1.
    buyButton->layer()->setBorderWidth(0);
    buyButton->setTitle(text, ui::ControlStateNormal);
}

void QVMFinanceCell::setButtonNoSell(const QVMQueryModel& model) {
    buyButton->setBackgroundColor(ui::Color::whiteColor());
    buyButton->setTitleColor(ext::colorWithHEX(kBorderRed), ui::ControlStateNormal);
    buyButton->layer()->setBorderColor(ext::colorWithHEX(kBorderRed));
    buyButton->layer()->setBorderWidth(1);
    // The title shows how far away the opening time is, as formatted by dateDistanceFrom.
    buyButton->setTitle(ext::dateDistanceFrom(model.dataPoor), ui::ControlStateNormal);
}

void QVMFinanceCell::changeTimeWith(const std::shared_ptr<QVMQueryModel>& model) {
    // The countdown is refreshed only for products that are not yet open and have isBuy equal to
    // 0.
    if (!model || integerValue(model->status) != QVMQueryModel::kStatusNotOpen || integerValue(model->isBuy) != 0)
        return;
    // The opening read to the whole second; no time counts as long past.
    auto opening = ext::dateWithString(model->dataPoor);
    // An opening time that fails to parse gives 0 seconds.
    const long long seconds = opening ? fnd::textIntegerValue(ext::timeStamp(*opening)) : 0;
    const std::string left = ext::dateDistanceFrom(ext::normalFormat(ext::dateFromTimeStamp(double(seconds))));
    const std::string title = kCountdownPrefix + left;
    buyButton->titleLabel()->setText(title);
    buyButton->setTitle(title, ui::ControlStateNormal);
}

void QVMFinanceCell::setProfitPercentLabelString(const std::string& text) {
    profitPercentLabel->setAttributedText(home::profitPercentText(text));
}

void QVMFinanceCell::setAddProfitPercentLabelString(const std::string& text) {
    profitPercentLabel->setAttributedText(home::addProfitPercentText(text));
}

void QVMFinanceCell::buyButtonClick() {
    // Presses do nothing unless the product is buyable and a callback is set.
    if (!canBuy || !buyButtonBlock) return;
    // The callback runs through a local copy, so reassigning buyButtonBlock during the call does
    // not affect the one running.
    auto block = buyButtonBlock;
    block();
}
