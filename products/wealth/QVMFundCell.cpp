/*
 * Lays out a fund row in code: name and code, fund type, a headline profit figure with its
 * caption, a fee with the standard fee struck through, and a buy button. configWithModel is the
 * entry point. It fills each part through the pure helpers fundTypeText and profitOf and then
 * styles the button by the model's canbuy value. awakeFromNib wires the button made in
 * loadInterface, so loadInterface has to run first, and a tap reaches buyFundBlock through
 * buyClick.
 */
#include "products/wealth/QVMFundCell.h"

#include <cstdio>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "products/home/QVMFundModel.h"
#include "products/home/QVMHomeText.h"
#include "shell/widgets/QVMCellInterface.h"

namespace {

constexpr double kMargin = 15;
constexpr double kFigureSize = 20;
constexpr double kFeeSize = 16;
constexpr double kStandardFeeSize = 12;
constexpr double kButtonWidth = 70;
constexpr double kButtonHeight = 30;
constexpr uint32_t kMainText = 0x37434F;
constexpr uint32_t kSecondaryText = 0xA5A5A5;

// Indexed by the fund's numeric type code, 0 to 8; fundTypeText shows empty text for codes outside
// that range.
const char* const kTypeTexts[] = {"股票型", "债券型", "货币型", "混合型", "专户型",
                                  "指数型", "QDII",   "保本型", "ETF联接"};

// These captions follow the same order as the values array in profitOf, so each index pairs a rate
// with its caption.
const char* const kOrdinaryCaptions[] = {"今年以来", "近1年", "近3月", "近1月", "近1周"};

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, uint32_t color) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ext::colorWithHEX(color));
    return label;
}

// The output is cut at 63 characters plus the terminator, which is ample for one formatted number.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// Attributed-string ranges count UTF-16 units, so byte offsets into the Chinese text must be
// converted before they are used.
constexpr auto utf16Range = fnd::text::utf16Range<gfx::Range>;

} // namespace

QVM_REGISTER_CELL_FILE(QVMFundCell);

void QVMFundCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    setFrame(ui::Rect(0, 0, width, kCellHeight));
    const auto& content = contentView();
    content->setFrame(bounds());
    content->setBackgroundColor(ui::Color::whiteColor());

    fundTitleLabel = makeLabel(ui::Rect(kMargin, 12, width - 2 * kMargin - 80, 20), 15, kMainText);
    content->addSubview(fundTitleLabel);
    fundStatuLabel = makeLabel(ui::Rect(width - kMargin - 80, 12, 80, 20), 12, kSecondaryText);
    fundStatuLabel->setTextAlignment(gfx::TextAlignment::Right);
    content->addSubview(fundStatuLabel);

    // Example on a 375-point screen: the title is 375 − 30 − 80 = 265 wide, and each figure column
    // is (375 − 30 − 70) / 2 = 137.5 wide.
    const double column = (width - 2 * kMargin - kButtonWidth) / 2;
    increasePercentLabel = makeLabel(ui::Rect(kMargin, 44, column, 26), kFigureSize, home::kRiseColor);
    content->addSubview(increasePercentLabel);
    increaseDetailLabel = makeLabel(ui::Rect(kMargin, 72, column, 16), 12, kSecondaryText);
    content->addSubview(increaseDetailLabel);
    procedurePercentLabel = makeLabel(ui::Rect(kMargin + column, 46, column, 22), 14, home::kFlatColor);
    content->addSubview(procedurePercentLabel);
    procedureDetailLabel = makeLabel(ui::Rect(kMargin + column, 72, column, 16), 12, kSecondaryText);
    procedureDetailLabel->setText("申购费率");
    content->addSubview(procedureDetailLabel);

    bugButton = ui::Button::create(
        ui::Rect(width - kMargin - kButtonWidth, 50, kButtonWidth, kButtonHeight));
    bugButton->titleLabel()->setFont(gfx::Font::systemFont(14));
    bugButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    bugButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateDisabled);
    content->addSubview(bugButton);
}

void QVMFundCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    bugButton->layer()->setCornerRadius(5);
    bugButton->setClipsToBounds(true);
    std::weak_ptr<QVMFundCell> weak = std::static_pointer_cast<QVMFundCell>(self());
    bugButton->addTarget(self(), "buyClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->buyClick();
    });
}

// A finance fund shows the finance type whatever its code. Otherwise an empty code, or one below 0
// or above 8, gives empty text, and code "2", for example, gives the third entry.
std::string QVMFundCell::fundTypeText(const QVMFundModel& fund) {
    if (fund.isFinance) return "理财型";
    const long long code = fnd::textIntegerValue(fund.fundType);
    if (fund.fundType.empty() || code < 0 || code >= static_cast<long long>(std::size(kTypeTexts))) return "";
    return kTypeTexts[code];
}

// Special funds show, for index 1, the per-ten-thousand earnings to four decimals, and for any
// other index the seven-day annualised rate. Ordinary funds use index 0 to 4; for example, index 2
// with a quartzrate1 of 3.456 gives "3.46%" and "近3月". Any other index falls back to the
// year-to-date rate with an empty caption.
QVMFundCell::Profit QVMFundCell::profitOf(const QVMFundModel& fund) {
    const long long index = fund.profitSelectIndex;
    if (fund.isSpecail) {
        if (index == 1) return {fund.profitrate, format("%.4f元", fund.profitrate), "万份收益"};
        return {fund.day7profitrate, format("%.2f%%", fund.day7profitrate), "七日年化"};
    }
    const double values[] = {fund.thisyearrate, fund.yearrate1, fund.quartzrate1, fund.monthrate1, fund.weekrate1};
    if (index < 0 || index >= static_cast<long long>(std::size(values)))
        return {fund.thisyearrate, format("%.2f%%", fund.thisyearrate), ""};
    return {values[index], format("%.2f%%", values[index]), kOrdinaryCaptions[index]};
}

// A null model returns at once, so the row keeps whatever it showed before.
void QVMFundCell::configWithModel(const std::shared_ptr<QVMFundModel>& fund) {
    if (!fund) return;
    fundTitleLabel->setText(fund->fundName + " " + fund->fundCode);
    setFundStatusLabelString(*fund);
    setProfitRateString(*fund);
    setProcedurePercent(*fund);
    // Read as a boolean: any value but 0 is open.
    setBuyButtonStatus(fund->canbuy != 0);
}

void QVMFundCell::setFundStatusLabelString(const QVMFundModel& fund) { fundStatuLabel->setText(fundTypeText(fund)); }

void QVMFundCell::setProfitRateString(const QVMFundModel& fund) {
    const Profit profit = profitOf(fund);
    changePercentStyle(profit.text);
    // The colour is chosen from the numeric value rather than from the formatted text.
    increasePercentLabel->setTextColor(ext::colorWithHEX(home::colorOfRate(profit.value)));
    increaseDetailLabel->setText(profit.caption);
}

void QVMFundCell::changePercentStyle(const std::string& text) {
    increasePercentLabel->setAttributedText(home::changePercentStyle(text));
}

// Example: if the two fees format as "0.15" and "1.5", the text is "0.15% (1.5%)". The first run
// covers "0.15%", up to and including the first percent sign, and the struck-through run covers
// "(1.5%)". Each byte offset is converted to UTF-16 before the range is built.
void QVMFundCell::setProcedurePercent(const QVMFundModel& fund) {
    // Fees are fractions; the row shows them in percent, read in single precision.
    const std::string charge = formatFloat(static_cast<float>(fund.chargerate * 100));
    const std::string standard = formatFloat(static_cast<float>(fund.benchmarkrates * 100));
    const std::string text = charge + "% (" + standard + "%)";
    gfx::AttributedString fee(text);
    const size_t firstSign = fnd::text::utf16Index(text, text.find('%'));
    const size_t open = fnd::text::utf16Index(text, text.find('('));
    const size_t close = fnd::text::utf16Index(text, text.rfind(')'));
    fee.addFont(utf16Range(0, firstSign + 1), gfx::Font::systemFont(kFeeSize));
    fee.addColor(utf16Range(0, firstSign + 1), ext::colorWithHEX(home::kFlatColor));
    const gfx::Range standardRun = utf16Range(open, close + 1);
    fee.addFont(standardRun, gfx::Font::systemFont(kStandardFeeSize));
    fee.addColor(standardRun, ext::colorWithHEX(kStandardFeeColor));
    fee.addStrikethrough(standardRun);
    procedurePercentLabel->setAttributedText(fee);
}

// Disabling the button blocks taps on a closed fund. loadInterface also sets a white title for the
// disabled state, so the closed title keeps its colour.
void QVMFundCell::setBuyButtonStatus(bool canBuy) {
    bugButton->setBackgroundColor(ext::colorWithHEX(canBuy ? kBuyColor : kClosedColor));
    bugButton->setTitle(canBuy ? kBuyTitle : kClosedTitle, ui::ControlStateNormal);
    bugButton->setEnabled(canBuy);
}

// The block is copied before the call, so the call runs to the end even if it replaces or clears
// buyFundBlock.
void QVMFundCell::buyClick() {
    if (!buyFundBlock) return;
    auto block = buyFundBlock;
    block();
}
