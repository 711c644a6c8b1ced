#include "mine/personal/QVMLoginHeadCell.h"

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMUser.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMLoginHeadCell);

void QVMLoginHeadCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    headImageView_ = ui::ImageView::create(ui::Rect(15, 10, 60, 60));
    headImageView_->setImage(gfx::Image::named("head"));
    contentView()->addSubview(headImageView_);
    headNameLabel_ = ui::Label::create(ui::Rect(90, 30, width - 120, 20));
    headNameLabel_->setFont(gfx::Font::systemFont(16));
    headNameLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(headNameLabel_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void QVMLoginHeadCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    headImageView_->layer()->setCornerRadius(30);
    headImageView_->setClipsToBounds(true);
}

void QVMLoginHeadCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    auto user = QVMUser::sharedUser();
    const auto phone = user->phone();
    headNameLabel_->setText(phone && !phone->empty() ? ext::showSecurePhone(*phone) : user->userName().value_or(""));
}
