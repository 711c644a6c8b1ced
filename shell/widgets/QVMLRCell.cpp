/*
 * Builds a row of two labels and fills them per screen. On the phone-change screen rows 1 and 2
 * get a fixed option title in a 16-point font. On the home screen the left label takes the heading
 * from the row source's QVMLRModel and the right label reads "更多" in grey. loadInterface has to
 * run before awakeFromNib and updateCellWithSource, which use the labels it creates.
 */
#include "shell/widgets/QVMLRCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"
#include "shell/widgets/QVMLRModel.h"

QVM_REGISTER_CELL_FILE(QVMLRCell);

namespace {
constexpr double kLabelHeight = 20;
} // namespace

void QVMLRCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    // Centred in the row, whatever height the table gives it (50 or the home's 30).
    constexpr unsigned kCentred = ui::FlexibleTopMargin | ui::FlexibleBottomMargin;
    // Vertical offset worked out for the 50-point class height: (50 - 20) / 2 = 15. The flexible
    // top and bottom margins keep the label centred when the table sizes the row otherwise.
    const double top = (kCellHeight - kLabelHeight) / 2;
    leftLabel_ = ui::Label::create(ui::Rect(15, top, 220, kLabelHeight));
    leftLabel_->setAutoresizingMask(kCentred);
    leftLabel_->setFont(gfx::Font::systemFont(14));
    contentView()->addSubview(leftLabel_);
    rightLabel_ = ui::Label::create(ui::Rect(width - 115, top, 100, kLabelHeight));
    rightLabel_->setAutoresizingMask(kCentred);
    rightLabel_->setFont(gfx::Font::systemFont(12));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightLabel_);
}

void QVMLRCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
}

void QVMLRCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // Without an index path the row is -1, so neither row branch below matches and both labels
    // stay empty.
    int row = indexPath ? indexPath->row : -1;
    leftLabel_->setText("");
    rightLabel_->setText("");

    if (screen::is(target, screen::QVMModifyAuthenPhoneViewController())) {
        leftLabel_->setFont(gfx::Font::systemFont(16));
        if (row == 1) leftLabel_->setText("通过原手机号进行修改");
        else if (row == 2) leftLabel_->setText("通过交易密码进行修改");
    }

    if (screen::is(target, screen::QVMZOQHomeViewController())) {
        // The heading is read from source->baseModel, not from the parameter. With no source, or a
        // model of another type, the left text stays empty.
        auto model = source ? std::dynamic_pointer_cast<QVMLRModel>(source->baseModel) : nullptr;
        hidenBottomLine();
        if (model && model->number == QVMLRModel::kFixedTermHeading) spaceBottomLineConstantLeft(10, 8);
        leftLabel_->setText(model ? model->ltitle : "");
        rightLabel_->setText("更多");
        rightLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    }
}
