/*
 * Builds the add-card row: a white card inset 15 points from the cell's edges, holding a 20-point
 * plus icon and the title, centred together as one group. awakeFromNib then rounds and clips the
 * card, hides the bottom line and turns off the selection style.
 */
#include "account/bankcard/QVMAddBankCardCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMAddBankCardCell);

void QVMAddBankCardCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    // The card's height is the row height minus the two 15-point insets: 87 − 30 = 57.
    backView_ = ui::View::create(ui::Rect(15, 15, width - 30, kCellHeight - 30));
    backView_->setBackgroundColor(ui::Color::whiteColor());
    contentView()->addSubview(backView_);
    const double cardWidth = width - 30;
    auto title = ui::Label::create();
    title->setFont(gfx::Font::systemFont(16));
    title->setTextColor(ext::colorWithHEX(0x37434F));
    title->setText(kTitle);
    const ui::Size size = title->intrinsicContentSize();
    // The icon and title form one group 28 points wider than the title (a 20-point icon plus an
    // 8-point gap). For example, a card 345 wide and a title 80 wide put the icon at 118.5 and the
    // title at 146.5.
    const double left = (cardWidth - size.width - 28) / 2;
    auto plus = ui::ImageView::create(ui::Rect(left, (backView_->bounds().height() - 20) / 2, 20, 20));
    plus->setImage(gfx::Image::named("bankcard_add"));
    backView_->addSubview(plus);
    title->setFrame(ui::Rect(left + 28, (backView_->bounds().height() - size.height) / 2, size.width, size.height));
    backView_->addSubview(title);
}

void QVMAddBankCardCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    hidenBottomLine();
    // backView_ is created in loadInterface, which must have run first.
    backView_->layer()->setCornerRadius(8);
    backView_->setClipsToBounds(true);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}
