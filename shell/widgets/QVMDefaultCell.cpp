/*
 * Builds a fixed-height cell whose content is one grey, two-line, 12-point note label across the
 * screen width. After the nib loads, the cell's background is made clear.
 */
#include "shell/widgets/QVMDefaultCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMDefaultCell);

// noteLabel_ stays null until this runs, so the accessor returns an empty pointer before then.
void QVMDefaultCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    // The label is as wide as the screen less 15 points on each side, e.g. 375 − 30 = 345 on a
    // 375-point screen.
    noteLabel_ = ui::Label::create(ui::Rect(15, 0, width - 30, kCellHeight));
    noteLabel_->setText(kNote);
    noteLabel_->setNumberOfLines(2);
    noteLabel_->setFont(gfx::Font::systemFont(12));
    noteLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(noteLabel_);
}

void QVMDefaultCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    setBackgroundColor(ui::Color::clearColor());
}
