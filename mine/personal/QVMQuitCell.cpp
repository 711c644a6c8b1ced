/*
 * Builds the quit row: loadInterface makes one label as wide as the screen and kCellHeight (53)
 * tall, with fixed centred text, and adds it to the cell's content view. The cell reports that
 * same height.
 */
#include "mine/personal/QVMQuitCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMQuitCell);

double QVMQuitCell::instanceCellHeight() const { return kCellHeight; }

void QVMQuitCell::loadInterface() {
    labelString_ = ui::Label::create(ui::Rect(0, 0, gfx::Screen::main()->size().width, kCellHeight));
    labelString_->setText("安全退出");
    labelString_->setFont(gfx::Font::systemFont(17));
    labelString_->setTextColor(ext::colorWithHEX(0x37434F));
    labelString_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(labelString_);
}
