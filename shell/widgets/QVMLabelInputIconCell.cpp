/*
 * Lays out a phone-number row: a label, a number-pad text field and an icon button. It wires the
 * button tap and the field's begin-editing event to two caller-set blocks. Both blocks are
 * optional; when one is empty its event does nothing.
 */
#include "shell/widgets/QVMLabelInputIconCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMLabelInputIconCell);

void QVMLabelInputIconCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 20, 80, 20));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    leftLabel_->setText("手机号");
    contentView()->addSubview(leftLabel_);
    // The field starts at x 100 and ends 60 points before the right edge, leaving room for the
    // 30-point button at width - 45. On a 375-point screen the field spans 100-315 and the button
    // 330-360.
    centerInputField_ = ui::TextField::create(ui::Rect(100, 15, width - 160, 30));
    centerInputField_->setFont(gfx::Font::systemFont(15));
    centerInputField_->setKeyboardType(ui::KeyboardType::NumberPad);
    centerInputField_->setPlaceholder("银行预留手机号");
    contentView()->addSubview(centerInputField_);
    rightButton_ = ui::Button::create(ui::Rect(width - 45, 15, 30, 30));
    rightButton_->setImage(gfx::Image::named("plaint"), ui::ControlStateNormal);
    contentView()->addSubview(rightButton_);
}

void QVMLabelInputIconCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    auto me = std::static_pointer_cast<QVMLabelInputIconCell>(self());
    centerInputField_->setDelegate(me);
    std::weak_ptr<QVMLabelInputIconCell> weak = me;
    // The action holds the cell weakly, so the button's target closure does not keep a discarded
    // cell alive.
    rightButton_->addTarget(me, "rightButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->rightButtonClick();
    });
}

void QVMLabelInputIconCell::rightButtonClick() {
    if (rightButtonClickBlock) {
        // Calling a copy keeps the callable alive even if running it replaces
        // rightButtonClickBlock.
        auto block = rightButtonClickBlock;
        block();
    }
}

void QVMLabelInputIconCell::textFieldDidBeginEditing(ui::TextField&) {
    if (fieldBeginResignerBlock) {
        auto block = fieldBeginResignerBlock;
        block();
    }
}

void QVMLabelInputIconCell::resignKeyBoard() { centerInputField_->resignFirstResponder(); }
