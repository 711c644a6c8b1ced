/*
 * Builds the settings page's top row. The logo image is centred across the screen 30 points down,
 * with a centred version label below it. awakeFromNib then sets the label to kVersionFormat
 * followed directly by the bundle's short version string.
 */
#include "mine/settings/QVMSettingLogoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMSettingLogoCell);

namespace {
constexpr double kLogoSide = 60;
constexpr double kLogoTop = 30;
constexpr double kVersionTop = 100;
} // namespace

void QVMSettingLogoCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    logoImageView_ = ui::ImageView::create(gfx::Image::named("logo"));
    // On a 375-point screen, x is (375 - 60) / 2 = 157.5.
    logoImageView_->setFrame(ui::Rect((width - kLogoSide) / 2, kLogoTop, kLogoSide, kLogoSide));
    contentView()->addSubview(logoImageView_);
    // The label starts at 100, 10 points below the logo's bottom at 90.
    versionLabel_ = ui::Label::create(ui::Rect(0, kVersionTop, width, 20));
    versionLabel_->setText("禾澜通V1.0.0"); // replaced when the file loads
    versionLabel_->setFont(gfx::Font::systemFont(14));
    versionLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    versionLabel_->setTextAlignment(ui::TextAlignment::Center);
    contentView()->addSubview(versionLabel_);
}

void QVMSettingLogoCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    // The Default selection style lets the row show a highlight when tapped.
    setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
    // The version follows the prefix with no space between them.
    versionLabel_->setText(std::string(kVersionFormat) + fnd::Bundle::mainBundle()->shortVersionString());
}
