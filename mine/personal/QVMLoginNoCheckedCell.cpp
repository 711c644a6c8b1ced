/*
 * Builds the uncertified head row in code: a round picture, a name label and a bordered badge.
 * layoutSubviews sizes the name to its text and places the badge 8 points to its right. That is
 * why each update calls setNeedsLayout after changing the text. The name comes from
 * QVMLoginHeadCell::phoneName, the same masking the certified row uses when it falls back to the
 * phone.
 */
#include "mine/personal/QVMLoginNoCheckedCell.h"

#include <algorithm>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/personal/HeadBaseModel.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMLoginNoCheckedCell);

namespace {
constexpr double kNameLeft = 90;
constexpr double kNameTop = 30;
constexpr double kNameHeight = 20;
constexpr double kBadgeGap = 8;
constexpr double kBadgePadding = 6;
constexpr double kBadgeHeight = 18;
} // namespace

void QVMLoginNoCheckedCell::loadInterface() {
    head_ = ui::ImageView::create(ui::Rect(15, 10, 60, 60));
    head_->setImage(gfx::Image::named(kPlaceholderImage));
    head_->setContentMode(ui::ContentMode::ScaleAspectFill);
    contentView()->addSubview(head_);
    // Starts zero-wide; layoutSubviews sets the width from the text.
    nameLabel_ = ui::Label::create(ui::Rect(kNameLeft, kNameTop, 0, kNameHeight));
    nameLabel_->setFont(gfx::Font::systemFont(16));
    nameLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(nameLabel_);
    noCheckedLabel_ = ui::Label::create();
    noCheckedLabel_->setText(kBadgeText);
    noCheckedLabel_->setFont(gfx::Font::systemFont(11));
    noCheckedLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    noCheckedLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(noCheckedLabel_);
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
}

void QVMLoginNoCheckedCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    head_->layer()->setCornerRadius(30);
    head_->setClipsToBounds(true);
    // Gives the badge a rounded, thin grey-bordered outline, clipped to its corners.
    noCheckedLabel_->layer()->setCornerRadius(5);
    noCheckedLabel_->layer()->setBorderWidth(0.5);
    noCheckedLabel_->layer()->setBorderColor(ext::colorWithHEX(0xDFDFDF));
    noCheckedLabel_->setClipsToBounds(true);
}

void QVMLoginNoCheckedCell::layoutSubviews() {
    KKTableViewBaseCell::layoutSubviews();
    // The name as wide as its text, leaving room for the badge beside it.
    const double maxWidth = gfx::Screen::main()->size().width - kNameLeft - 120;
    const double nameWidth = std::min(maxWidth, nameLabel_->sizeThatFits({maxWidth, kNameHeight}).width);
    nameLabel_->setFrame(ui::Rect(kNameLeft, kNameTop, nameWidth, kNameHeight));
    // The badge's text width plus 6 on each side, so a 33-wide text makes a 45-wide badge.
    const double badgeWidth = noCheckedLabel_->sizeThatFits({100, kBadgeHeight}).width + 2 * kBadgePadding;
    // A 100-wide name puts the badge at x 90 + 100 + 8 = 198, top 30 + (20 - 18) / 2 = 31.
    noCheckedLabel_->setFrame(ui::Rect(kNameLeft + nameWidth + kBadgeGap, kNameTop + (kNameHeight - kBadgeHeight) / 2,
                                       badgeWidth, kBadgeHeight));
}

void QVMLoginNoCheckedCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto headModel = std::dynamic_pointer_cast<HeadBaseModel>(model);
    if (!headModel) return;
    const auto& info = headModel->userInfoModel;
    // The address as it comes, "#" and all: a failed load leaves the placeholder.
    remote_.load(head_, info && info->headPic ? *info->headPic : std::string(), gfx::Image::named(kPlaceholderImage));
    // With no overview, the model's title stands in for the phone.
    nameLabel_->setText(info ? QVMLoginHeadCell::phoneName(*info) : headModel->title);
    // The new text changes the name's width, so the badge has to be placed again.
    setNeedsLayout();
}
