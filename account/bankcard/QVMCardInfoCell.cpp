/*
 * Builds a supported-bank row with a default logo, the bank name, its limits and a disclosure
 * arrow. configWithModel fills the row for each bank and looks up the bank's logo entry in the
 * configuration list to replace the default picture.
 */
#include "account/bankcard/QVMCardInfoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMBankModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMCardInfoCell);

void QVMCardInfoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    leftImageView_ = ui::ImageView::create(ui::Rect(15, 18, 30, 30));
    // The placeholder shows until configWithModel starts a load, and it stays if the bank has no
    // entry.
    leftImageView_->setImage(gfx::Image::named(bankcard::kDefaultLogo));
    contentView()->addSubview(leftImageView_);
    // 57 on the left plus 38 on the right gives width - 95, which keeps the text clear of the
    // arrow at width - 23.
    cardName_ = ui::Label::create(ui::Rect(57, 14, width - 95, 20));
    cardName_->setFont(gfx::Font::systemFont(15));
    cardName_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(cardName_);
    cardDesc_ = ui::Label::create(ui::Rect(57, 36, width - 95, 16));
    cardDesc_->setFont(gfx::Font::systemFont(12));
    cardDesc_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(cardDesc_);
    arrowImageView_ = ui::ImageView::create(ui::Rect(width - 23, 27, 8, 12));
    arrowImageView_->setImage(gfx::Image::named("jiantou"));
    contentView()->addSubview(arrowImageView_);
}

std::shared_ptr<QVMBankLogoBgModel> QVMCardInfoCell::getBankLogoBgModel(const QVMBankLogoBgList& entries,
                                                                        const QVMBankModel& model) {
    return QVMBankLogoBgModel::lookup(entries, model.channelNo);
}

void QVMCardInfoCell::configWithModel(const QVMBankModel& model, const QVMBankLogoBgList& bankLogoBg) {
    cardName_->setText(model.sname);
    // Only the per-payment and daily limits appear here, joined by a comma; the monthly limit is
    // left out.
    cardDesc_->setText(model.singleLimitDesc + "," + model.dayLimitDesc);
    bankcard::showLogo(logo_, leftImageView_, getBankLogoBgModel(bankLogoBg, model));
    // boleanClick is read only here, so it must be set before configWithModel to take effect on
    // that row.
    arrowImageView_->setHidden(boleanClick == 1);
}
