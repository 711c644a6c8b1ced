/*
 * Builds the certified user's head row in code and fills it from a HeadBaseModel. loadInterface
 * must run before awakeFromNib, because awakeFromNib rounds the image view that loadInterface
 * creates. The update reads the model's QVMMyInfoModel, loads the picture through remote_, and
 * picks the name text from the certification field. phoneName is also used by
 * QVMLoginNoCheckedCell.
 */
#include "mine/personal/QVMLoginHeadCell.h"

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMUser.h"
#include "mine/personal/HeadBaseModel.h"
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
    headImageView_->setImage(gfx::Image::named(kPlaceholderImage));
    headImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(headImageView_);
    // Clear of the disclosure arrow, which narrows the content view.
    headNameLabel_ = ui::Label::create(ui::Rect(90, 30, width - 130, 20));
    headNameLabel_->setFont(gfx::Font::systemFont(16));
    headNameLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(headNameLabel_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void QVMLoginHeadCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    // A radius of half the 60-point side, plus clipping, turns the picture into a circle.
    headImageView_->layer()->setCornerRadius(30);
    headImageView_->setClipsToBounds(true);
}

void QVMLoginHeadCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto head = std::dynamic_pointer_cast<HeadBaseModel>(model);
    // A model of any other type leaves the cell as it was.
    if (!head) return;
    const auto& info = head->userInfoModel;
    if (!info) {
        headNameLabel_->setText(head->title);
        remote_.show(headImageView_, gfx::Image::named(kPlaceholderImage));
        return;
    }
    if (info->headPic && info->headPic->find('#') == std::string::npos)
        remote_.load(headImageView_, *info->headPic, gfx::Image::named(kPlaceholderImage));
    // Without the certification field, the label keeps whatever text it already had.
    if (!info->idChecked) return;
    // Non-zero means certified and shows the masked real name, with a missing name masked as
    // empty. Zero shows the phone.
    headNameLabel_->setText(*info->idChecked != 0 ? ext::hidenName(info->realName.value_or(""))
                                                  : phoneName(*info));
}

std::string QVMLoginHeadCell::phoneName(const QVMMyInfoModel& info) {
    // An empty phone counts as missing and falls back to the login name, or to an empty string
    // when there is none.
    if (info.mobilePhone && !info.mobilePhone->empty()) return ext::showSecurePhone(*info.mobilePhone);
    return QVMUser::sharedUser()->userName().value_or("");
}
