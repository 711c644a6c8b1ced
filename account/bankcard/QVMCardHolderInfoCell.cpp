/*
 * Builds the card-holder heading of the bank choice: a grey band with a title and a fixed hint.
 * Each update sets the title to the logged-in user's real name.
 */
#include "account/bankcard/QVMCardHolderInfoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMCardHolderInfoCell);

void QVMCardHolderInfoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    backView_ = ui::View::create(ui::Rect(0, 0, width, kCellHeight));
    contentView()->addSubview(backView_);
    cardtitle_ = ui::Label::create(ui::Rect(15, 14, width - 30, 18));
    cardtitle_->setFont(gfx::Font::systemFont(14));
    cardtitle_->setTextColor(ext::colorWithHEX(0x37434F));
    cardtitle_->setText(kFileTitle);
    backView_->addSubview(cardtitle_);
    cardContent_ = ui::Label::create(ui::Rect(15, 35, width - 30, 16));
    cardContent_->setFont(gfx::Font::systemFont(12));
    cardContent_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    cardContent_->setText("请添加持卡人本人的银行储蓄卡");
    backView_->addSubview(cardContent_);
}

void QVMCardHolderInfoCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    hidenBottomLine();
}

// The row's model is ignored; the name comes from the shared account.
void QVMCardHolderInfoCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) { config(); }

void QVMCardHolderInfoCell::config() {
    backView_->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    // Without a login, the title keeps what it showed before, which at first is the fixed title. A
    // missing real name leaves only "持卡人：".
    if (QVMUser::sharedUser()->isLogin())
        cardtitle_->setText("持卡人：" + QVMAccountInfo::sharedAccount()->realName().value_or(""));
}
