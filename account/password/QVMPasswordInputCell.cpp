/*
 * A password row built in code: label, masked field, clear button and eye button. awakeFromNib
 * wires the two buttons through weak references and starts the field masked. updateCellWithSource
 * picks the label and placeholder from the row index and then from the target screen's class.
 */
#include "account/password/QVMPasswordInputCell.h"

#include <string>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/common/QVMAccountViews.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMPasswordInputCell);

namespace {
constexpr const char* kNewPasswordPlaceholder = "6-20位字母、数字或符号";
} // namespace

void QVMPasswordInputCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 15, 70, 20));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    // On a 375-point screen the field spans 90 to 300, the clear button 305 to 331 and the eye 335
    // to 361.
    inputTextField_ = ui::TextField::create(ui::Rect(90, 10, width - 165, 30));
    inputTextField_->setFont(gfx::Font::systemFont(15));
    contentView()->addSubview(inputTextField_);
    closeButton_ = ui::Button::create(ui::Rect(width - 70, 12, 26, 26));
    closeButton_->setImage(gfx::Image::named("text_clear"), ui::ControlStateNormal);
    contentView()->addSubview(closeButton_);
    secureButton_ = ui::Button::create(ui::Rect(width - 40, 12, 26, 26));
    secureButton_->setImage(gfx::Image::named("eye-close"), ui::ControlStateNormal);
    contentView()->addSubview(secureButton_);
}

void QVMPasswordInputCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    auto me = std::static_pointer_cast<QVMPasswordInputCell>(self());
    std::weak_ptr<QVMPasswordInputCell> weak = me;
    // The clear button starts hidden and is tied to whether the field holds text. The observer
    // token lives as long as the cell.
    closeButton_->setHidden(true);
    textObserver_ = account::showWhileFilled(inputTextField_, {closeButton_});
    closeButton_->addTarget(me, "closeClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->closeClick();
    });
    // Starts masked, and secureClick toggles from there.
    inputTextField_->setSecureTextEntry(true);
    secureButton_->addTarget(me, "secureClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->secureClick();
    });
}

void QVMPasswordInputCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // Without an index path the row is -1, matching neither branch, so the label and placeholder
    // keep their earlier values.
    const int row = indexPath ? indexPath->row : -1;
    if (row == 0) {
        leftLabel_->setText("原密码");
        inputTextField_->setPlaceholder("请输入密码");
    } else if (row == 1) {
        leftLabel_->setText("新密码");
        inputTextField_->setPlaceholder(kNewPasswordPlaceholder);
    }
    // On the trade-password screen class this overrides both row texts, whatever the row.
    if (screen::is(target, screen::QVMModifyByTradePasswordViewController())) {
        leftLabel_->setText("交易密码");
        inputTextField_->setPlaceholder(kNewPasswordPlaceholder);
    }
}

void QVMPasswordInputCell::closeClick() {
    closeButton_->setHidden(true);
    inputTextField_->setText("");
}

void QVMPasswordInputCell::secureClick() {
    // true means the field is masked now: it becomes plain and the icon turns to eye-open.
    const bool show = inputTextField_->isSecureTextEntry();
    // The typed text is saved, cleared and set back around the switch, so the field keeps its
    // content across the change.
    const std::string typed = inputTextField_->text();
    inputTextField_->setText("");
    inputTextField_->setSecureTextEntry(!show);
    secureButton_->setImage(gfx::Image::named(show ? "eye-open" : "eye-close"), ui::ControlStateNormal);
    inputTextField_->setText(typed);
}
