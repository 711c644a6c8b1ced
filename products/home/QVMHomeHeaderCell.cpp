/*
 * Builds a row with a left label and a right-aligned label, each taking half the screen width less
 * a 15-point margin on its outer side.
 */
#include "products/home/QVMHomeHeaderCell.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMHomeHeaderCell);

void QVMHomeHeaderCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel = ui::Label::create(ui::Rect(15, 12, width / 2 - 15, 20));
    // The right label starts at mid-screen and ends 15 points from the right edge.
    rightLabel = ui::Label::create(ui::Rect(width / 2, 12, width / 2 - 15, 20));
    rightLabel->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(leftLabel);
    contentView()->addSubview(rightLabel);
}
