/*
 * Builds the region row of the add-card form: a fixed label, the chosen region and an arrow. The
 * region shows in faded grey while it equals the placeholder, and in the normal text colour once a
 * real region is set.
 */
#include "account/bankcard/QVMOpenAccountBankCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMOpenAccountBankCell);

namespace {
ui::Color placeholderColor() { return ext::colorWithHEX(0x939597).withAlpha(0.5); }
} // namespace

void QVMOpenAccountBankCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 17, 80, 20));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    leftLabel_->setText("开户地区");
    contentView()->addSubview(leftLabel_);
    // Starts with the placeholder text; awakeFromNib gives it the faded colour.
    provinceLabel_ = ui::Label::create(ui::Rect(100, 17, width - 138, 20));
    provinceLabel_->setFont(gfx::Font::systemFont(15));
    provinceLabel_->setText(kPlaceholder);
    contentView()->addSubview(provinceLabel_);
    auto arrow = ui::ImageView::create(ui::Rect(width - 23, 21, 8, 12));
    arrow->setImage(gfx::Image::named("jiantou"));
    contentView()->addSubview(arrow);
}

void QVMOpenAccountBankCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    provinceLabel_->setTextColor(placeholderColor());
}

void QVMOpenAccountBankCell::configWithRegion(const std::string& region) {
    provinceLabel_->setText(region);
    // Passing the placeholder again restores the faded colour, so clearing the region needs no
    // other call.
    provinceLabel_->setTextColor(region == kPlaceholder ? placeholderColor() : ext::colorWithHEX(0x37434F));
}
