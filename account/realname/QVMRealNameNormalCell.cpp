/*
 * A two-label row whose texts depend on the screen class the row belongs to. loadInterface builds
 * a dark left label and a grey, right-aligned value label, both kept vertically centred. Each
 * update first blanks both texts, then fills them for one of three screens: the masked bound
 * phone, the masked name or ID number by row on the read-only page, or the home page heading. Rows
 * on other screens stay blank.
 */
#include "account/realname/QVMRealNameNormalCell.h"

#include <cstdlib>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameNormalModel.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMRealNameNormalCell);

namespace {

// The heading font: PingFang Medium from system version 9 on.
gfx::Font headingFont() {
    // atoi reads only the leading integer, so "10.3" gives 10 and an empty version gives 0, which
    // selects the system font.
    const int major = std::atoi(dev::Device::current()->systemVersion().c_str());
    return major >= 9 ? gfx::Font::named("PingFangSC-Medium", 14) : gfx::Font::systemFont(14);
}

} // namespace

void QVMRealNameNormalCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftLabel_ = ui::Label::create(ui::Rect(15, 15, 100, 20));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(leftLabel_);
    // The value label's right edge is at width - 15, mirroring the left label's 15-point margin.
    // On a 375-point screen it spans 160 to 360.
    rightLabel_ = ui::Label::create(ui::Rect(width - 215, 15, 200, 20));
    rightLabel_->setFont(gfx::Font::systemFont(15));
    rightLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightLabel_);
    // Centred in the row, whatever height the table gives it (50 or the home's 30).
    for (const auto& label : {leftLabel_, rightLabel_})
        label->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
}

void QVMRealNameNormalCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    // Blanking both texts first keeps a reused cell from showing another row's values.
    leftLabel_->setText("");
    rightLabel_->setText("");
    const int row = indexPath ? indexPath->row : -1;

    if (screen::is(target, screen::QVMPhoneAuthenDetailViewController())) {
        leftLabel_->setText("手机号");
        // A user with no phone is masked as an empty string.
        rightLabel_->setText(ext::showSecurePhone(QVMUser::sharedUser()->phone().value_or("")));
    } else if (target == &QVMRealNameAuthenticatedViewController::classInfo()) {
        auto rowModel = std::dynamic_pointer_cast<QVMRealNameNormalModel>(model);
        const auto& info = rowModel ? rowModel->userInfoModel : nullptr;
        // Row 0 on that page is the picture cell, so only rows 1 and 2 arrive here. A missing
        // overview or value leaves the right label blank.
        if (row == 1) {
            leftLabel_->setText("姓名");
            if (info && info->realName) rightLabel_->setText(ext::hidenName(*info->realName));
        } else if (row == 2) {
            leftLabel_->setText("身份证号");
            if (info && info->idNumber) rightLabel_->setText(ext::hidenIdCardNumber(*info->idNumber));
        }
    } else if (screen::is(target, screen::QVMZOQHomeViewController())) {
        // Besides the text, this branch changes the left label's colour and font and hides the
        // bottom line.
        leftLabel_->setText("推荐");
        leftLabel_->setTextColor(ext::colorWithHEX(0x37434F));
        leftLabel_->setFont(headingFont());
        hidenBottomLine();
    }
}
