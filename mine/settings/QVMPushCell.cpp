/*
 * Builds the push-status row. A fixed caption goes at the left, and a right-aligned status label
 * is added whose text is left empty for the table to fill. Both labels sit 16 points down in the
 * content view.
 */
#include "mine/settings/QVMPushCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMPushCell);

void QVMPushCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 16, 180, 21));
    leftLabel_->setText(kCaption);
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    // The label's right edge sits 15 points from the screen's edge. On a 375-point screen it spans
    // 260 to 360.
    rightLabel_ = ui::Label::create(ui::Rect(width - 115, 16, 100, 21));
    rightLabel_->setFont(gfx::Font::systemFont(14));
    rightLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightLabel_);
}

double QVMPushCell::instanceCellHeight() const { return kCellHeight; }
