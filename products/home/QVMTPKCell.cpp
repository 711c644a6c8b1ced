/*
 * Builds and fills the home page's fixed-term product row. loadInterface creates every label, the
 * progress bar and both icons at fixed frames worked out from the screen width. awakeFromNib then
 * styles the tag and the progress bar, so those views must already exist when it runs.
 * updateCellWithSource fills the row from the home model's queryModel and asks for layout, and
 * layoutSubviews then fits the title to its text and puts the tag just after it.
 */
#include "products/home/QVMTPKCell.h"

#include <algorithm>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "products/home/QVMHomeInterface.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeQueryModel.h"
#include "products/home/QVMHomeText.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMTPKCell);

namespace {

constexpr double kMargin = 15;
constexpr uint32_t kMainText = 0x37434F;
constexpr uint32_t kSecondaryText = 0xA5A5A5;

} // namespace

void QVMTPKCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::whiteColor());
    // The three figure columns split the width inside the side margins. For example, a 375-point
    // screen gives (375 - 30) / 3 = 115, so the columns start at x = 15, 130 and 245.
    const double column = (width - 2 * kMargin) / 3;

    titleLabel = home::makeLabel(ui::Rect(kMargin, 14, width / 2, 20), 16, kMainText);
    content->addSubview(titleLabel);
    queryLabel = home::makeLabel(ui::Rect(kMargin, 15, 60, 16), 11, kAccent, ui::TextAlignment::Center);
    content->addSubview(queryLabel);

    // The rate label is 20 points wider than its column, so a long rate such as "8.2+1.5%" can run
    // into the middle column.
    profitLabel = home::makeLabel(ui::Rect(kMargin, 46, column + 20, 30), 22, kAccent);
    content->addSubview(profitLabel);
    profitDescLabel = home::makeLabel(ui::Rect(kMargin, 80, column, 16), 12, kSecondaryText);
    profitDescLabel->setText("预期年化收益率");
    content->addSubview(profitDescLabel);
    investDayLabel =
        home::makeLabel(ui::Rect(kMargin + column, 52, column, 20), 16, kMainText, ui::TextAlignment::Center);
    content->addSubview(investDayLabel);
    investDayDescLabel =
        home::makeLabel(ui::Rect(kMargin + column, 80, column, 16), 12, kSecondaryText, ui::TextAlignment::Center);
    investDayDescLabel->setText("投资期限");
    content->addSubview(investDayDescLabel);
    remainderLabel =
        home::makeLabel(ui::Rect(kMargin + 2 * column, 52, column, 20), 16, kMainText, ui::TextAlignment::Right);
    content->addSubview(remainderLabel);
    remainderDescLabel =
        home::makeLabel(ui::Rect(kMargin + 2 * column, 80, column, 16), 12, kSecondaryText, ui::TextAlignment::Right);
    remainderDescLabel->setText("剩余可投");
    content->addSubview(remainderDescLabel);

    progressView = ui::ProgressView::create(ui::Rect(kMargin, 106, width - 2 * kMargin, 2));
    content->addSubview(progressView);

    safeImageView = ui::ImageView::create(ui::Rect(kMargin, 122, 14, 14));
    safeImageView->setImage(gfx::Image::named("home_safe"));
    content->addSubview(safeImageView);
    safeLabel = home::makeLabel(ui::Rect(kMargin + 20, 120, width / 2, 18), 12, kSecondaryText);
    content->addSubview(safeLabel);
    // The monthly-payment text ends at the right margin, and its icon sits 20 points further left.
    // On a 375-point screen the label spans 300–360 and the icon spans 280–294.
    payMonthLabel = home::makeLabel(ui::Rect(width - kMargin - 60, 120, 60, 18), 12, kAccent, ui::TextAlignment::Right);
    payMonthLabel->setText("按月付息");
    content->addSubview(payMonthLabel);
    payMonthImageView = ui::ImageView::create(ui::Rect(width - kMargin - 80, 122, 14, 14));
    payMonthImageView->setImage(gfx::Image::named("home_paymonth"));
    content->addSubview(payMonthImageView);
}

void QVMTPKCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    showOutBottomLine();
    queryLabel->layer()->setCornerRadius(8);
    queryLabel->setClipsToBounds(true);
    queryLabel->layer()->setBorderWidth(1);
    queryLabel->layer()->setBorderColor(ext::colorWithHEX(kAccent));
    progressView->setTrackTintColor(ext::colorWithHEX(kTrack));
    progressView->setProgressTintColor(ext::colorWithHEX(kAccent));
}

void QVMTPKCell::layoutSubviews() {
    KKTableViewBaseCell::layoutSubviews();
    // The tag follows the name, as wide as its text.
    const double width = gfx::Screen::main()->size().width;
    // Leaves 90 points for the tag and the gap before it. A 375-point screen gives 375 - 30 - 90 =
    // 255 as the title's widest frame.
    const double maxTitle = width - 2 * kMargin - 90;
    const ui::Size title = titleLabel->sizeThatFits(ui::Size{maxTitle, 20});
    titleLabel->setFrame(ui::Rect(kMargin, 14, std::min(title.width, maxTitle), 20));
    const ui::Size tag = queryLabel->sizeThatFits(ui::Size{200, 16});
    // The tag starts 6 points after the title's right edge. It is its text width plus 12, so the
    // centred text has 6 points of padding on each side.
    queryLabel->setFrame(ui::Rect(titleLabel->frame().maxX() + 6, 16, tag.width + 12, 16));
}

void QVMTPKCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto home = std::dynamic_pointer_cast<QVMHomeModel>(model);
    const auto product = home ? home->queryModel : nullptr;
    // With no home model or no queryModel, the row keeps whatever it showed before.
    if (!product) return;
    titleLabel->setText(product->contractName);
    // An empty activity text hides the tag, and layoutSubviews still places it.
    queryLabel->setHidden(product->actJb.empty());
    queryLabel->setText(product->actJb);
    // A zero extra rate gives the plain form: interEst "8.2" with interAdd "0" shows "8.2%". With
    // interAdd "1.5" it shows "8.2+1.5%".
    if (fnd::textDoubleValue(product->interAdd) == 0)
        setProfitPercentLabelString(product->interEst + "%");
    else
        setAddProfitPercentLabelString(product->interEst + "+" + product->interAdd + "%");
    investDayLabel->setText(std::to_string(home::integerValue(product->investLimitTime)) + "天");
    remainderLabel->setText(product->surplusMoney + "元");
    // schedule is a percentage, so 45 becomes 0.45 of the bar.
    progressView->setProgress(product->schedule / 100.0);
    // The mark and its text show only when the repayment code equals kMonthlyRepayment.
    const bool monthly = home::integerValue(product->repaymentmethod) == QVMQueryModel::kMonthlyRepayment;
    payMonthImageView->setHidden(!monthly);
    payMonthLabel->setHidden(!monthly);
    safeLabel->setText(product->queryDesc);
    // The title text has changed, so layoutSubviews must run again to refit the title and move the
    // tag.
    setNeedsLayout();
}

void QVMTPKCell::setProfitPercentLabelString(const std::string& text) {
    profitLabel->setAttributedText(home::profitPercentText(text));
}

void QVMTPKCell::setAddProfitPercentLabelString(const std::string& text) {
    profitLabel->setAttributedText(home::addProfitPercentText(text));
}
