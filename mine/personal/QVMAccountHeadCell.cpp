/*
 * Builds the avatar row's views in code. loadInterface puts the caption on the left and the head
 * picture near the right edge, both centred vertically in the 82-point row, and awakeFromNib
 * rounds the picture. Pictures reach the image view only through remote_, whether they come from
 * an address or from the device.
 */
#include "mine/personal/QVMAccountHeadCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMAccountHeadCell);

namespace {
constexpr double kPictureSide = 60;
constexpr double kRightInset = 35; // room for the disclosure arrow
} // namespace

double QVMAccountHeadCell::instanceCellHeight() const { return kCellHeight; }

void QVMAccountHeadCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    // The caption is centred vertically: (82 - 21) / 2 gives a top of 30.5.
    captionLabel_ = ui::Label::create(ui::Rect(15, (kCellHeight - 21) / 2, 120, 21));
    captionLabel_->setText(kCaption);
    captionLabel_->setFont(gfx::Font::systemFont(15));
    captionLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(captionLabel_);
    headImageView_ = ui::ImageView::create(
        ui::Rect(width - kRightInset - kPictureSide, (kCellHeight - kPictureSide) / 2, kPictureSide, kPictureSide));
    headImageView_->setImage(gfx::Image::named(kPlaceholderImage));
    headImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(headImageView_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void QVMAccountHeadCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    // A radius of 30, half the 60-point side, together with clipping makes the picture a circle.
    // headImageView_ is dereferenced here, so loadInterface must already have run.
    headImageView_->layer()->setCornerRadius(30);
    headImageView_->setClipsToBounds(true);
}

void QVMAccountHeadCell::loadHeadPic(const std::optional<std::string>& headPic) {
    if (!headPic) return;
    // The placeholder shows while the address loads.
    remote_.load(headImageView_, *headPic, gfx::Image::named(kPlaceholderImage));
}

void QVMAccountHeadCell::showPicture(const gfx::ImagePtr& picture) { remote_.show(headImageView_, picture); }
