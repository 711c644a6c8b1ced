/*
 * A seven-day product card built in code: a tag, a title, and three columns that each show a value
 * over a caption. awakeFromNib rounds the tag and attaches a single tap recognizer. Each fill
 * reads "assetname", "period", "interest" and "quota" from the row's smvDic through the home
 * summary helpers, so a missing dictionary or key shows empty text or 0. A tap reports an empty
 * value with kSMVTap.
 */
#include "products/home/QVMSMVCell.h"

#include <cstdio>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "products/home/QVMHomeInterface.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeText.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMSMVCell);

namespace {

constexpr double kMargin = 15;
constexpr uint32_t kAccent = 0xFC6368;
constexpr uint32_t kMainText = 0x37434F;
constexpr uint32_t kSecondaryText = 0xA5A5A5;
constexpr uint32_t kTag = 0xFFA800;

} // namespace

void QVMSMVCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::whiteColor());
    // The tag is 56 pt wide, so the title's offset of 64 pt leaves an 8 pt gap after it.
    smvLabel = home::makeLabel(ui::Rect(kMargin, 14, 56, 20), 12, 0xFFFFFF);
    smvLabel->setBackgroundColor(ext::colorWithHEX(kTag));
    smvLabel->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(smvLabel);
    titleLabel = home::makeLabel(ui::Rect(kMargin + 64, 14, width - 2 * kMargin - 64, 20), 15, kMainText);
    content->addSubview(titleLabel);
    // Three equal columns across the width less the margins: (375 - 30) / 3 = 115 pt on a 375 pt
    // screen.
    const double column = (width - 2 * kMargin) / 3;
    // The rate label is 20 pt wider than its column, reaching into the space of the term column.
    profitLabel = home::makeLabel(ui::Rect(kMargin, 44, column + 20, 28), 20, kAccent);
    content->addSubview(profitLabel);
    auto profitCaption = home::makeLabel(ui::Rect(kMargin, 76, column, 16), 12, kSecondaryText);
    profitCaption->setText("七日年化收益率");
    content->addSubview(profitCaption);
    dayLabel = home::makeLabel(ui::Rect(kMargin + column, 48, column, 20), 16, kMainText);
    dayLabel->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(dayLabel);
    auto dayCaption = home::makeLabel(ui::Rect(kMargin + column, 76, column, 16), 12, kSecondaryText);
    dayCaption->setText("期限");
    dayCaption->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(dayCaption);
    moneyLabel = home::makeLabel(ui::Rect(kMargin + 2 * column, 48, column, 20), 16, kMainText);
    moneyLabel->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(moneyLabel);
    auto moneyCaption = home::makeLabel(ui::Rect(kMargin + 2 * column, 76, column, 16), 12, kSecondaryText);
    moneyCaption->setText("单笔限额");
    moneyCaption->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(moneyCaption);
}

void QVMSMVCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    smvLabel->layer()->setCornerRadius(10);
    smvLabel->setClipsToBounds(true);
    // One recognizer for the cell's life: however often it is filled, a tap acts once.
    std::weak_ptr<QVMSMVCell> weak = std::static_pointer_cast<QVMSMVCell>(self());
    addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->smvViewClick();
    }));
}

void QVMSMVCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    configWithSMVInfo(home ? home->smvDic : nullptr);
}

void QVMSMVCell::configWithSMVInfo(const std::shared_ptr<const nlohmann::json>& info) {
    smvLabel->setText("周汐计");
    titleLabel->setText(home::summaryText(info, "assetname"));
    // Without a period, the label shows "天" alone.
    dayLabel->setText(home::summaryText(info, "period") + "天");
    profitLabel->setAttributedText(
        changePercentStyle(formatFloat(static_cast<float>(home::summaryNumber(info, "interest"))) + "%"));
    char money[64];
    // snprintf stops at 63 bytes rather than overrunning the buffer; a missing quota shows
    // "0.00元".
    std::snprintf(money, sizeof money, "%.2f元", home::summaryNumber(info, "quota"));
    moneyLabel->setText(money);
}

void QVMSMVCell::smvViewClick() {
    // Unlike the recommendation row, this tap passes an empty std::any, not the product
    // dictionary.
    callDetail(std::any(), kSMVTap, std::nullopt);
}
