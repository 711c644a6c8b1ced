/*
 * Builds the recommendation card's interface file in code, registers it under the card's file
 * name, and fills and lays out the card. Loading the file hands the four labels to the card's
 * outlets, and awakeFromNib rounds the tag and adds one tap recognizer. Each config call records
 * how the card was filled, sets the texts and asks for layout, so layoutSubviews measures the new
 * title and places the tag and title. The config calls use the outlets without checking them, so
 * the card's file must be loaded first.
 */
#include "products/home/QVMGreenHandView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "products/home/QVMHomeInterface.h"
#include "products/home/QVMHomeText.h"

namespace {

constexpr uint32_t kAccent = 0xFC6368;
constexpr uint32_t kMainText = 0x37434F;
constexpr uint32_t kSecondaryText = 0xA5A5A5;
constexpr uint32_t kTag = 0x27A5E6;
// The inset, tag width, gap and row height are shared by buildCard and layoutSubviews, so both
// agree on where the tag and title sit.
constexpr double kInset = 10;
constexpr double kTagWidth = 60;
constexpr double kTagGap = 6;
constexpr double kRowHeight = 20;
// The title label may shrink its font to this scale. layoutSubviews measures the title at the same
// scale, so a title that fits only when shrunk still counts as fitting.
constexpr double kTitleMinScale = 0.8;

// The card's file: one content view whose labels are the owner's outlets.
std::vector<ui::ViewPtr> buildCard(const std::shared_ptr<void>& owner) {
    // The owner is null after the cast when it is not a QVMGreenHandView. The content is still
    // built, but no outlets are set.
    auto card = std::dynamic_pointer_cast<QVMGreenHandView>(std::static_pointer_cast<ui::View>(owner));
    auto content = ui::View::create(ui::Rect(0, 0, 170, 100));
    content->setBackgroundColor(ui::Color::whiteColor());
    auto tag = home::makeLabel(ui::Rect(10, 10, 60, 20), 12, 0xFFFFFF);
    tag->setBackgroundColor(ext::colorWithHEX(kTag));
    tag->setTextAlignment(ui::TextAlignment::Center);
    // The title starts beside the tag at 10 + 60 + 6 = 76 and is 170 − 20 − 60 − 6 = 84 wide on
    // the 170-wide content.
    auto title = home::makeLabel(ui::Rect(kInset + kTagWidth + kTagGap, 10, 170 - 2 * kInset - kTagWidth - kTagGap, 20),
                                 13, kMainText);
    title->setAdjustsFontSizeToFitWidth(true);
    title->setMinimumScaleFactor(kTitleMinScale);
    auto profit = home::makeLabel(ui::Rect(10, 40, 100, 28), 20, kAccent);
    auto day = home::makeLabel(ui::Rect(10, 72, 150, 16), 12, kSecondaryText);
    for (const auto& v : {tag, title, profit, day}) content->addSubview(v);
    // Without a card the outlets stay empty, and awakeFromNib and layoutSubviews then return
    // early.
    if (card) {
        card->greenHandLabel = tag;
        card->titleLabel = title;
        card->profitLabel = profit;
        card->dayLabel = day;
    }
    return {content};
}

// Registration runs during static initialisation, so the builder is known before any card loads
// its file.
[[maybe_unused]] const bool registered =
    (ui::InterfaceFile::registerBuilder(QVMGreenHandView::kInterfaceFile, buildCard), true);

} // namespace

std::shared_ptr<QVMGreenHandView> QVMGreenHandView::initWithCoder(const ui::Rect& frame) {
    auto card = std::make_shared<QVMGreenHandView>(frame);
    // The frame is set before loading, so the pinned content takes the card's size.
    card->loadNib();
    return card;
}

void QVMGreenHandView::loadNib() {
    home::loadPinnedInterface(self(), kInterfaceFile);
}

void QVMGreenHandView::awakeFromNib() {
    ui::View::awakeFromNib();
    // No file loaded means no tag to style and no tap to add.
    if (!greenHandLabel) return;
    greenHandLabel->layer()->setCornerRadius(10);
    greenHandLabel->setClipsToBounds(true);
    // One recognizer for the card's life: however often it is filled, a tap acts once.
    if (tapAdded_) return;
    tapAdded_ = true;
    setUserInteractionEnabled(true);
    // The recognizer belongs to the card, so a strong capture would keep the card alive through
    // its own recognizer. The weak capture lets a tap after release do nothing.
    std::weak_ptr<QVMGreenHandView> weak = std::static_pointer_cast<QVMGreenHandView>(self());
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        auto card = weak.lock();
        if (!card) return;
        // A card never filled (Filled::None) ignores taps.
        if (card->filled_ == Filled::NewQuery)
            card->newqueryViewClick();
        else if (card->filled_ == Filled::SMV)
            card->smvViewClick();
    }));
}

void QVMGreenHandView::layoutSubviews() {
    ui::View::layoutSubviews();
    // All three labels are needed to place anything; before the file is loaded, layout leaves the
    // frames as they are.
    if (!titleLabel || !greenHandLabel || !dayLabel) return;
    const double width = bounds().width();
    const double besideTag = kInset + kTagWidth + kTagGap;
    // Example: a title 100 wide needs 80 at the 0.8 scale. With width 170 the room beside the tag
    // is 170 − 76 − 10 = 84, so it fits. A title 110 wide needs 88 and falls through to the
    // stacked layout.
    const double need = gfx::measureText(titleLabel->text(), titleLabel->font()).width * kTitleMinScale;
    if (need <= width - besideTag - kInset) {
        greenHandLabel->setFrame(ui::Rect(kInset, kInset, kTagWidth, kRowHeight));
        titleLabel->setFrame(ui::Rect(besideTag, kInset, width - besideTag - kInset, kRowHeight));
        // Only the day label's x and width change; its y and height stay from the file.
        dayLabel->setFrame(ui::Rect(kInset, dayLabel->frame().y(), width - 2 * kInset, dayLabel->frame().height()));
        return;
    }
    // Only the day label's y, height and midY are read. A width narrowed by an earlier pass is
    // replaced, so repeated layouts give the same frames.
    const ui::Rect day = dayLabel->frame();
    titleLabel->setFrame(ui::Rect(kInset, kInset, width - 2 * kInset, kRowHeight));
    // The tag moves to the right end of the day row, centred on it. With the file's day frame (y
    // 72, height 16, midY 80) and width 170, the tag sits at x 100, y 70.
    greenHandLabel->setFrame(ui::Rect(width - kInset - kTagWidth, day.midY() - kRowHeight / 2, kTagWidth, kRowHeight));
    // The day text stops one inset short of the moved tag: 170 − 30 − 60 = 80 wide.
    dayLabel->setFrame(ui::Rect(kInset, day.y(), width - 3 * kInset - kTagWidth, day.height()));
}

void QVMGreenHandView::configWithNewQuery(const std::shared_ptr<const nlohmann::json>& query) {
    filled_ = Filled::NewQuery;
    greenHandLabel->setText("新手专享");
    titleLabel->setText(home::summaryText(query, "contractname"));
    // The title text has changed, so layout must measure it again and may switch between the two
    // placements.
    setNeedsLayout();
    dayLabel->setText(home::summaryText(query, "period") + "天");
    // The shown rate is the sum of the two rates. For example, 4.2 and 0.8 give 5, which is then
    // formatted and followed by "%".
    const double total = home::summaryNumber(query, "interestStr") + home::summaryNumber(query, "interestaddStr");
    profitLabel->setAttributedText(changePercentStyle(formatFloat(static_cast<float>(total)) + "%"));
}

void QVMGreenHandView::configWithSMVInfo(const std::shared_ptr<const nlohmann::json>& smv) {
    filled_ = Filled::SMV;
    greenHandLabel->setText("周汐计");
    titleLabel->setText(home::summaryText(smv, "assetname"));
    setNeedsLayout();
    dayLabel->setText(home::summaryText(smv, "period") + "天");
    profitLabel->setAttributedText(
        changePercentStyle(formatFloat(static_cast<float>(home::summaryNumber(smv, "interest"))) + "%"));
}

void QVMGreenHandView::newqueryViewClick() {
    // An unset callback makes the tap do nothing.
    if (newqueryClick) newqueryClick();
}

void QVMGreenHandView::smvViewClick() {
    if (smvClick) smvClick();
}
