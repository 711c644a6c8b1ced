/*
 * Builds the assets page's folded and unfolded headers, which share one layout in
 * QVMAssetHeaderBase. A namespace-scope initialiser registers both interface files, and loading a
 * file runs build. build calls buildFile with the view's height, arrow image and arrow top, then
 * wires the arrow button to the view's click method through a weak pointer. configWithModel writes
 * the figures. The folded view shows its arrow only when the model has a transit amount to show,
 * and the unfolded view adds a row for money awaiting confirmation. Each click runs the block its
 * owner set, if one is set.
 */
#include "mine/assets/QVMAssetHeaderView.h"

#include "mine/assets/QVMAssetModel.h"
#include "mine/page/QVMMineLoginedView.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

// Vertical positions are in points from the header's top. Each arrow sits just below the last
// figure row: 148 is below 119 + 24 = 143, and 208 is below 177 + 24 = 201.
constexpr double kArrowSide = 30;
constexpr double kDividerAlpha = 0.15;
constexpr double kCaptionAlpha = 0.8;
// Rows of the folded part: caption, total, then the two income columns.
constexpr double kTotalCaptionTop = 22;
constexpr double kTotalTop = 42;
constexpr double kIncomeCaptionTop = 100;
constexpr double kIncomeTop = 119;
constexpr double kCaptionHeight = 17;
constexpr double kFoldedArrowTop = 148;
// The unfolded part below them.
constexpr double kWaitCaptionTop = 158;
constexpr double kWaitTop = 177;
constexpr double kUnfoldedArrowTop = 208;

double screenWidth() { return gfx::Screen::main()->size().width; }

// The comma expression registers both views and then yields true. The flag exists only to run the
// two registrations.
const bool kFilesRegistered = (ui::InterfaceFile::registerView<QVMAssetHeaderView>(
                                   QVMAssetHeaderView::kInterfaceFile, [](QVMAssetHeaderView& v) { v.build(); }),
                               ui::InterfaceFile::registerView<QVMAssetHeaderHighlightView>(
                                   QVMAssetHeaderHighlightView::kInterfaceFile,
                                   [](QVMAssetHeaderHighlightView& v) { v.build(); }),
                               true);

} // namespace

// --- shared

void QVMAssetHeaderBase::buildFile(double height, const char* arrowImage, double arrowTop) {
    const double w = screenWidth();
    setFrame(ui::Rect(0, 0, w, height));
    // Clipping hides anything placed below the given height.
    setClipsToBounds(true);
    // The gradient is sized to the bounds here and follows them in layoutSubviews.
    gradient_ = QVMMineLoginedView::headerGradient(bounds());
    layer()->addSublayer(gradient_);

    addCaption("总资产（元）", ui::Rect(0, kTotalCaptionTop, w, kCaptionHeight));
    totalMoneyLabel = addFigure(32, ui::Rect(0, kTotalTop, w, 40));
    addCaption("昨日收益（元）", ui::Rect(0, kIncomeCaptionTop, w / 2, kCaptionHeight));
    addCaption("累计收益（元）", ui::Rect(w / 2, kIncomeCaptionTop, w / 2, kCaptionHeight));
    yesterdayProfitLabel = addFigure(18, ui::Rect(0, kIncomeTop, w / 2, 24));
    totalProfitLabel = addFigure(18, ui::Rect(w / 2, kIncomeTop, w / 2, 24));
    // The divider stands on the line between the two income columns, starting 4 points below their
    // captions.
    auto divider = ui::View::create(ui::Rect(w / 2, kIncomeCaptionTop + 4, 1, 36));
    divider->setBackgroundColor(gfx::Color::whiteColor().withAlpha(kDividerAlpha));
    divider->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    addSubview(divider);

    // The arrow is centred horizontally. With a width of 375 it lands at x 172.5, and the flexible
    // margins keep it centred if the width changes.
    arrowButton = ui::Button::create(ui::Rect((w - kArrowSide) / 2, arrowTop, kArrowSide, kArrowSide));
    arrowButton->setImage(gfx::Image::named(arrowImage), ui::ControlStateNormal);
    arrowButton->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin);
    addSubview(arrowButton);
}

std::shared_ptr<ui::Label> QVMAssetHeaderBase::addCaption(const char* text, const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(12));
    label->setTextColor(gfx::Color::whiteColor().withAlpha(kCaptionAlpha));
    label->setTextAlignment(ui::TextAlignment::Center);
    addSubview(label);
    return label;
}

std::shared_ptr<ui::Label> QVMAssetHeaderBase::addFigure(double fontSize, const ui::Rect& frame) {
    auto label = ui::Label::create(frame);
    // Every figure reads "0.00" until configWithModel writes it.
    label->setText("0.00");
    label->setFont(gfx::Font::systemFont(fontSize));
    label->setTextColor(gfx::Color::whiteColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    addSubview(label);
    return label;
}

void QVMAssetHeaderBase::layoutSubviews() {
    ui::View::layoutSubviews();
    // The base layout runs first; after that the gradient is made to match the possibly changed
    // bounds.
    if (gradient_) gradient_->setFrame(bounds());
}

void QVMAssetHeaderBase::showFigures(const QVMAssetModel* model) {
    totalMoneyLabel->setText(QVMAssetModel::moneyText(model, &QVMAssetModel::total));
    yesterdayProfitLabel->setText(QVMAssetModel::moneyText(model, &QVMAssetModel::lastIncome));
    totalProfitLabel->setText(QVMAssetModel::moneyText(model, &QVMAssetModel::totalIncome));
}

// --- folded

std::shared_ptr<QVMAssetHeaderView> QVMAssetHeaderView::loadFromFile() {
    (void)kFilesRegistered;
    return ui::InterfaceFile::loadView<QVMAssetHeaderView>(kInterfaceFile);
}

void QVMAssetHeaderView::build() {
    buildFile(kCellHeight, "jiantou_down", kFoldedArrowTop);
    // The action stored in the button holds only a weak pointer, so it does not own the header.
    // Once the header is gone, a tap does nothing.
    std::weak_ptr<QVMAssetHeaderView> weak = std::static_pointer_cast<QVMAssetHeaderView>(self());
    arrowButton->addTarget(self(), "arrowDownClick:", ui::ControlEventTouchUpInside, [weak] {
        if (auto header = weak.lock()) header->arrowDownClick();
    });
}

void QVMAssetHeaderView::configWithModel(const std::shared_ptr<QVMAssetModel>& model) {
    // A null model, or one whose transit amount showsTransit rejects, hides the arrow, so the
    // header cannot be unfolded.
    const bool waiting = model && QVMAssetModel::showsTransit(model->totalTransit);
    arrowButton->setHidden(!waiting);
    showFigures(model.get());
}

void QVMAssetHeaderView::arrowDownClick() {
    // With no block set, a tap does nothing.
    if (arrowDownBlock) arrowDownBlock();
}

// --- unfolded

std::shared_ptr<QVMAssetHeaderHighlightView> QVMAssetHeaderHighlightView::loadFromFile() {
    (void)kFilesRegistered;
    return ui::InterfaceFile::loadView<QVMAssetHeaderHighlightView>(kInterfaceFile);
}

void QVMAssetHeaderHighlightView::build() {
    buildFile(kCellHeight, "jiantou_up", kUnfoldedArrowTop);
    const double w = screenWidth();
    addCaption("转入待确认（元）", ui::Rect(0, kWaitCaptionTop, w, kCaptionHeight));
    waitConfirmMoneyLabel = addFigure(18, ui::Rect(0, kWaitTop, w, 24));
    std::weak_ptr<QVMAssetHeaderHighlightView> weak = std::static_pointer_cast<QVMAssetHeaderHighlightView>(self());
    arrowButton->addTarget(self(), "arrowUpClick:", ui::ControlEventTouchUpInside, [weak] {
        if (auto header = weak.lock()) header->arrowUpClick();
    });
}

void QVMAssetHeaderHighlightView::configWithModel(const std::shared_ptr<QVMAssetModel>& model) {
    showFigures(model.get());
    // The awaiting-confirmation figure comes from the model's transit total. Like the other
    // figures, it is given the raw pointer, which may be null.
    waitConfirmMoneyLabel->setText(QVMAssetModel::moneyText(model.get(), &QVMAssetModel::totalTransit));
}

void QVMAssetHeaderHighlightView::arrowUpClick() {
    if (arrowUpBlock) arrowUpBlock();
}
