#include "shell/widgets/QVMLRCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"
#include "shell/widgets/QVMLRModel.h"

QVM_REGISTER_CELL_FILE(QVMLRCell);

void QVMLRCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 5, 220, 20));
    leftLabel_->setFont(gfx::Font::systemFont(14));
    contentView()->addSubview(leftLabel_);
    rightLabel_ = ui::Label::create(ui::Rect(width - 115, 5, 100, 20));
    rightLabel_->setFont(gfx::Font::systemFont(12));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightLabel_);
}

void QVMLRCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
}

void QVMLRCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    int row = indexPath ? indexPath->row : -1;
    leftLabel_->setText("");
    rightLabel_->setText("");

    if (screen::is(target, screen::QVMModifyAuthenPhoneViewController())) {
        leftLabel_->setFont(gfx::Font::systemFont(16));
        if (row == 1) leftLabel_->setText("通过原手机号进行修改");
        else if (row == 2) leftLabel_->setText("通过交易密码进行修改");
    }

    if (screen::is(target, screen::QVMZOQHomeViewController())) {
        auto model = source ? std::dynamic_pointer_cast<QVMLRModel>(source->baseModel) : nullptr;
        hidenBottomLine();
        if (model && model->number == QVMLRModel::kFixedTermHeading) spaceBottomLineConstantLeft(10, 8);
        leftLabel_->setText(model ? model->ltitle : "");
        rightLabel_->setText("更多");
        rightLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    }
}
