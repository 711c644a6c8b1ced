/*
 * Builds a fund card in code when the interface file system creates a part cell, then fills it
 * from a fund model. The card stacks five centred labels and a half-point separator at fixed
 * offsets in the content view, all inset 12 points on each side of kWidth.
 */
#include "products/home/QVMFundCollectionViewPartCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "products/home/QVMFundModel.h"

namespace {

constexpr double kMargin = 12;

// Registering at static initialisation lets the strip's registerNib find this file name; build is
// the callback given for each such view.
[[maybe_unused]] const bool registered =
    (ui::InterfaceFile::registerView<QVMFundCollectionViewPartCell>(
         QVMFundCollectionViewPartCell::kInterfaceFile, [](QVMFundCollectionViewPartCell& cell) { cell.build(); }),
     true);

std::shared_ptr<ui::Label> makeLabel(double y, double height, double size, uint32_t color) {
    auto label = ui::Label::create(ui::Rect(kMargin, y, QVMFundCollectionViewPartCell::kWidth - 2 * kMargin, height));
    label->setFont(gfx::Font::systemFont(size));
    label->setTextColor(ext::colorWithHEX(color));
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

} // namespace

void QVMFundCollectionViewPartCell::build() {
    // Top to bottom: title 14–34, return 42–72, caption 74–90, line at 100, count 110–128,
    // subtitle 132–148.
    setFrame(ui::Rect(0, 0, kWidth, kHeight));
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::whiteColor());
    content->layer()->setCornerRadius(4);
    titleLabel = makeLabel(14, 20, 15, 0x37434F);
    profitLabel = makeLabel(42, 30, 20, home::kRiseColor);
    profitDescribeLabel = makeLabel(74, 16, 12, 0xA5A5A5);
    auto line = ui::View::create(ui::Rect(kMargin, 100, kWidth - 2 * kMargin, 0.5));
    line->setBackgroundColor(ext::colorWithHEX(0xECECEC));
    countLabel = makeLabel(110, 18, 13, 0x37434F);
    performanceLabel = makeLabel(132, 16, 12, 0xA5A5A5);
    for (const auto& v : {ui::ViewPtr(titleLabel), ui::ViewPtr(profitLabel), ui::ViewPtr(profitDescribeLabel), line,
                          ui::ViewPtr(countLabel), ui::ViewPtr(performanceLabel)})
        content->addSubview(v);
}

void QVMFundCollectionViewPartCell::configWithModel(const std::shared_ptr<QVMFundModel>& fund) {
    if (!fund) return;
    titleLabel->setText(fund->fundName);
    // The return is passed as a float before formatting and is always recoloured by colorOfRate,
    // so a reused card takes the colour of its new fund.
    profitLabel->setAttributedText(changePercentStyle(formatFloat(static_cast<float>(fund->thisyearrate)) + "%"));
    profitLabel->setTextColor(ext::colorWithHEX(home::colorOfRate(fund->thisyearrate)));
    profitDescribeLabel->setText("今年以来涨幅");
    countLabel->setText(fund->hottitle);
    performanceLabel->setText(fund->hotsubtitle);
}
