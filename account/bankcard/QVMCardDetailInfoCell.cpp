/*
 * Draws a bound bank card in a table cell. loadInterface builds the card view, its labels and its
 * pictures once, and configWithModel fills them for each row. Configuration sets the texts and the
 * open or closed state first. It then lays the cell out, starts the logo load, masks the top
 * corners and puts a gradient from the bank's configuration entry under the card, all sized from
 * the laid-out bounds. The three colour pairs are built on first use and cached in each cell.
 */
#include "account/bankcard/QVMCardDetailInfoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMBankModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMCardDetailInfoCell);

namespace {
// Inset of the card in the cell, and the padding inside the card.
constexpr double kMargin = 15;
// Text starts after the 34-point logo at 15: 15 + 34 + 12 = 61.
constexpr double kTextLeft = 61;
// Added to the notice picture's left edge of 15, this puts the description at 30, three points
// past the 12-point picture, which ends at 27.
constexpr double kClosedOffset = 15;
// Used only by closeCardState, two points more than the closed state that configWithModel sets.
constexpr double kCloseCardOffset = 17;

// White system-font label; an alpha below 1 dims the secondary lines.
std::shared_ptr<ui::Label> cardLabel(const ui::Rect& frame, double size, double alpha = 1) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ui::Color::whiteColor().withAlpha(alpha));
    return label;
}

// Left colour first, then right, the order in which the gradient draws them.
std::vector<ui::Color> pair(uint32_t left, uint32_t right) { return {ext::colorWithHEX(left), ext::colorWithHEX(right)}; }
} // namespace

void QVMCardDetailInfoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const double cardWidth = width - 2 * kMargin;
    // The card is the screen width less 15 on each side, and 126 - 15 = 111 points high, leaving a
    // top margin only.
    cardBackView_ = ui::View::create(ui::Rect(kMargin, kMargin, cardWidth, kCellHeight - kMargin));
    contentView()->addSubview(cardBackView_);

    logoImageView_ = ui::ImageView::create(ui::Rect(kMargin, 16, 34, 34));
    logoImageView_->setBackgroundColor(ui::Color::whiteColor());
    // Half the 34-point side, so the white logo backing is a circle.
    logoImageView_->layer()->setCornerRadius(17);
    logoImageView_->setClipsToBounds(true);
    cardBackView_->addSubview(logoImageView_);
    cardName_ = cardLabel(ui::Rect(kTextLeft, 14, cardWidth - kTextLeft - kMargin, 20), 16);
    cardBackView_->addSubview(cardName_);
    cardPayStyle_ = cardLabel(ui::Rect(kTextLeft, 35, cardWidth - kTextLeft - kMargin, 16), 12, 0.8);
    cardBackView_->addSubview(cardPayStyle_);
    cardNumber_ = cardLabel(ui::Rect(kTextLeft, 56, cardWidth - kTextLeft - kMargin, 24), 18);
    // The masked number is whole on a narrow card too.
    cardNumber_->setAdjustsFontSizeToFitWidth(true);
    cardNumber_->setMinimumScaleFactor(0.75);
    cardBackView_->addSubview(cardNumber_);

    descImageView_ = ui::ImageView::create(ui::Rect(kMargin, 89, 12, 12));
    descImageView_->setImage(gfx::Image::named("bankcard_notice"));
    cardBackView_->addSubview(descImageView_);
    cardDesc_ = cardLabel(ui::Rect(kMargin, 87, cardWidth - 2 * kMargin, 16), 11, 0.8);
    cardBackView_->addSubview(cardDesc_);
    // The description starts where the notice picture does, moved right past it when shown.
    cardDescLeadingConstraint_ = ui::LayoutConstraint::constraintWithItem(
        cardDesc_, ui::LayoutAttribute::Left, ui::LayoutRelation::Equal, descImageView_, ui::LayoutAttribute::Left, 1, 0);
    cardDescLeadingConstraint_->setActive(true);

    // Top-right corner of the card, inset by the margin: x = cardWidth - 15 - 18.
    closeImageView_ = ui::ImageView::create(ui::Rect(cardWidth - kMargin - 18, kMargin, 18, 18));
    closeImageView_->setImage(gfx::Image::named("closed"));
    cardBackView_->addSubview(closeImageView_);
}

void QVMCardDetailInfoCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    hidenBottomLine();
    setHighlightEnabled(false);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cardBackView_->setBackgroundColor(ui::Color::whiteColor());
}

const std::vector<ui::Color>& QVMCardDetailInfoCell::greenGradientArray() {
    // The empty check means each cell builds a pair at most once and returns the same vector
    // afterwards.
    if (green_.empty()) green_ = pair(0x1AB28C, 0x079EB3);
    return green_;
}

const std::vector<ui::Color>& QVMCardDetailInfoCell::redGradientArray() {
    if (red_.empty()) red_ = pair(0xED6770, 0xDA5C82);
    return red_;
}

const std::vector<ui::Color>& QVMCardDetailInfoCell::blueGradientArray() {
    if (blue_.empty()) blue_ = pair(0x5084C0, 0x375EAB);
    return blue_;
}

std::shared_ptr<QVMBankLogoBgModel> QVMCardDetailInfoCell::getBankLogoBgModel(const QVMBankLogoBgList& entries,
                                                                              const QVMBankModel& model) {
    // Matches on the card's channelNo; an empty one or no match gives no entry, which means the
    // default logo and the blue gradient.
    return QVMBankLogoBgModel::lookup(entries, model.channelNo);
}

void QVMCardDetailInfoCell::configWithModel(const QVMBankModel& model, const QVMBankLogoBgList& bankLogoBg) {
    // A missing or non-1 status takes the closed branch, which shows the notice and close
    // pictures.
    if (model.isChannelOpen()) {
        // The three limit texts follow the prefix, joined by commas, in per-payment, daily,
        // monthly order.
        cardDesc_->setText("支付额度:" + model.singleLimitDesc + "," + model.dayLimitDesc + "," + model.monthLimitDesc);
        showClosedState(false, 0);
    } else {
        cardDesc_->setText(kClosedText);
        showClosedState(true, kClosedOffset);
    }
    cardName_->setText(model.sname);
    cardPayStyle_->setText(model.payType);
    // Only the tail digits come from the model; the masked groups before them are fixed.
    cardNumber_->setText(kMaskedNumberPrefix + model.tailNo);
    // Laid out now, so the card's bounds are final for its mask and gradient.
    contentView()->setNeedsLayout();
    contentView()->layoutIfNeeded();
    auto entry = getBankLogoBgModel(bankLogoBg, model);
    // The cell's own logo_ carries the load, so reconfiguring a reused cell replaces the previous
    // bank's load.
    bankcard::showLogo(logo_, logoImageView_, entry);
    // The mask and gradient are rebuilt on every configuration, because both take the bounds just
    // laid out.
    cornerBackView();
    gradientView(entry);
}

void QVMCardDetailInfoCell::cornerBackView() {
    auto mask = ui::ShapeLayer::create();
    mask->setFrame(cardBackView_->bounds());
    mask->setPath(ui::BezierPath::bezierPathWithRoundedRect(cardBackView_->bounds(),
                                                            ui::RectCornerTopLeft | ui::RectCornerTopRight,
                                                            {kCardCornerRadius, kCardCornerRadius}));
    cardBackView_->layer()->setMask(mask);
}

void QVMCardDetailInfoCell::gradientView(const std::shared_ptr<QVMBankLogoBgModel>& entry) {
    // The gradient of an earlier configuration goes with the other sublayers.
    auto layer = cardBackView_->layer();
    for (auto sublayers = layer->sublayers(); const auto& sub : sublayers) sub->removeFromSuperlayer();
    auto gradient = ui::GradientLayer::create();
    gradient->setFrame(cardBackView_->bounds());
    // A type the card does not know draws as a bank without an entry does:
    // white text on a clear card could not be read.
    if (entry && entry->colorType == "red") gradient->setColors(redGradientArray());
    else if (entry && entry->colorType == "green") gradient->setColors(greenGradientArray());
    else gradient->setColors(blueGradientArray());
    // From (0,0) to (1,0) runs left to right, with the first colour at the left edge and the
    // second at the right.
    gradient->setStartPoint({0, 0});
    gradient->setEndPoint({1, 0});
    gradient->setLocations({0, 1});
    // Index 0 puts the gradient below every other layer of the card, so the text and pictures stay
    // on top.
    layer->insertSublayer(gradient, 0);
}

void QVMCardDetailInfoCell::closeCardState() { showClosedState(true, kCloseCardOffset); }

void QVMCardDetailInfoCell::normalCardState() { showClosedState(false, 0); }

// The notice and close pictures show only when closed. The offset is the description's left edge
// measured from the notice picture's left edge, and 0 aligns them.
void QVMCardDetailInfoCell::showClosedState(bool closed, double offset) {
    descImageView_->setHidden(!closed);
    closeImageView_->setHidden(!closed);
    cardDescLeadingConstraint_->setConstant(offset);
}
