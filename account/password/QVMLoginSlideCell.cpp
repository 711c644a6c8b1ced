/*
 * Builds the gesture-lock row in code: a label at the left and a switch 66 points in from the
 * screen's right edge. On awakening it turns off selection highlighting and sets the switch from
 * whether the user has a gesture password.
 */
#include "account/password/QVMLoginSlideCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMUser.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMLoginSlideCell);

void QVMLoginSlideCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 16, 180, 21));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    // On a 375-point screen the switch spans x 309 to 360, leaving 15 points at the right.
    rightSwitch_ = ui::Switch::create(ui::Rect(width - 66, 11, 51, 31));
    rightSwitch_->setOnTintColor(ext::colorWithHEX(0xF56B67));
    contentView()->addSubview(rightSwitch_);
}

void QVMLoginSlideCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    rightSwitch_->setOn(QVMUser::sharedUser()->hasGesturePassword());
}
