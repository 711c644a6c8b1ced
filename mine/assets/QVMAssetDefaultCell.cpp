/*
 * Builds and fills one product row of the assets page. The registration macro ties the class to
 * its interface file. loadInterface lays out the name and description labels on the left, an arrow
 * at the right edge and a right-aligned amount label just before it, all placed against the main
 * screen's width. configWithModel picks the row from products() by index and writes its fixed
 * texts and the amount read through that row's member pointer. loadInterface has to run first,
 * because configWithModel writes to the labels it creates.
 */
#include "mine/assets/QVMAssetDefaultCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMAssetDefaultCell);

namespace {
constexpr uint32_t kNameColor = 0x37434F;
constexpr uint32_t kDescColor = 0xA5A5A5;
constexpr uint32_t kAmountColor = 0xFC6368;
constexpr double kInset = 15;
constexpr double kArrowWidth = 8, kArrowHeight = 12;
constexpr double kAmountWidth = 170;
} // namespace

// Built once. Each row pairs its fixed texts with a pointer to the model member that holds its
// amount.
const std::vector<QVMAssetDefaultCell::Product>& QVMAssetDefaultCell::products() {
    static const std::vector<Product> rows = {
        {"沐泉匣", "同卡进出、随时取现", &QVMAssetModel::fjqTotal},
        {"周汐计", "最高收益达7.8%", &QVMAssetModel::smvTotal},
        {"恒岚计", "约定利息、本息保障", &QVMAssetModel::tpkTotal},
        {"基金", "专家推荐、费率4折起", &QVMAssetModel::fundTotal},
    };
    return rows;
}

double QVMAssetDefaultCell::instanceCellHeight() const { return kCellHeight; }

void QVMAssetDefaultCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const auto& content = contentView();

    productName_ = ui::Label::create(ui::Rect(kInset, 17, 160, 22));
    productName_->setFont(gfx::Font::systemFont(16));
    productName_->setTextColor(ext::colorWithHEX(kNameColor));
    content->addSubview(productName_);

    desc_ = ui::Label::create(ui::Rect(kInset, 43, 200, 17));
    desc_->setFont(gfx::Font::systemFont(12));
    desc_->setTextColor(ext::colorWithHEX(kDescColor));
    content->addSubview(desc_);

    auto arrow = ui::ImageView::create(gfx::Image::named("jiantou"));
    // The arrow is centred vertically: (77 − 12) / 2 = 32.5.
    arrow->setFrame(ui::Rect(width - kInset - kArrowWidth, (kCellHeight - kArrowHeight) / 2, kArrowWidth, kArrowHeight));
    content->addSubview(arrow);

    // With a width of 375: amountRight = 375 − 15 − 8 − 10 = 342, so the label spans x 172 to 342,
    // ten points left of the arrow.
    const double amountRight = width - kInset - kArrowWidth - 10;
    rightLabel_ = ui::Label::create(ui::Rect(amountRight - kAmountWidth, 27, kAmountWidth, 23));
    rightLabel_->setFont(gfx::Font::systemFont(17));
    rightLabel_->setTextColor(ext::colorWithHEX(kAmountColor));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(rightLabel_);
}

void QVMAssetDefaultCell::configWithModel(const std::shared_ptr<QVMAssetModel>& model, long type) {
    const auto& rows = products();
    // A negative or too-large index returns before any label is touched.
    if (type < 0 || static_cast<size_t>(type) >= rows.size()) return;
    const auto& row = rows[static_cast<size_t>(type)];
    productName_->setText(row.name);
    desc_->setText(row.desc);
    // The raw pointer, which may be null, goes to moneyText together with the row's member
    // pointer.
    rightLabel_->setText(QVMAssetModel::moneyText(model.get(), row.amount));
}
