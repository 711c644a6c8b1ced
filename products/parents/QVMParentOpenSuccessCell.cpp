/*
 * Builds the success row of a parent's account opening and fills in its QR code. loadInterface
 * places fixed frames worked out from the main screen's width. updateCellWithSource ignores its
 * model. On each call it reads the code address from settings, encodes it with dev::QRCode and
 * scales the grey result to kCodeSize points by nearest-module sampling.
 */
#include "products/parents/QVMParentOpenSuccessCell.h"

#include <algorithm>
#include <cmath>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/device/QRCode.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMParentOpenSuccessCell);

void QVMParentOpenSuccessCell::loadInterface() {
    // The width is read once here, so the frames do not follow a later change of screen size. On a
    // 375-point screen the icon sits at x 107.5, the title at 139.5 and the code square at 123.
    const double width = gfx::Screen::main()->size().width;
    setBackgroundColor(ui::Color::whiteColor());
    topLeftImageView = ui::ImageView::create(ui::Rect(width / 2 - 80, 30, 24, 24));
    topLeftImageView->setImage(gfx::Image::named("parent_open_success"));
    contentView()->addSubview(topLeftImageView);
    topTitleLabel = ui::Label::create(ui::Rect(width / 2 - 48, 30, 160, 24));
    topTitleLabel->setText("妈妈的账户已开通");
    topTitleLabel->setFont(gfx::Font::systemFont(18, gfx::FontWeight::Medium));
    topTitleLabel->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(topTitleLabel);
    topDescLabel = ui::Label::create(ui::Rect(30, 70, width - 60, 44));
    topDescLabel->setText("请妈妈用手机扫描下方二维码，下载禾澜通，用刚才设置的交易密码理财");
    topDescLabel->setNumberOfLines(2);
    topDescLabel->setTextAlignment(ui::TextAlignment::Center);
    topDescLabel->setFont(gfx::Font::systemFont(14));
    topDescLabel->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(topDescLabel);
    dimensionCodeImageView = ui::ImageView::create(ui::Rect((width - kCodeSize) / 2, 140, kCodeSize, kCodeSize));
    contentView()->addSubview(dimensionCodeImageView);
    // The button starts at y 320, below the code square, which ends at 140 + 129 = 269.
    shareButton = ui::Button::create(ui::Rect(30, 320, width - 60, 44));
    shareButton->setTitle("分享给妈妈", ui::ControlStateNormal);
    shareButton->setTitleColor(ui::Color::whiteColor(), ui::ControlStateNormal);
    shareButton->setBackgroundColor(ext::colorWithHEX(0xFFC21C));
    shareButton->layer()->setCornerRadius(5);
    contentView()->addSubview(shareButton);
}

std::string QVMParentOpenSuccessCell::codeAddress() {
    // The setting is used when present; otherwise the build's default address is returned.
    return fnd::Settings::get(kCodeAddressSetting, kDefaultCodeAddress);
}

void QVMParentOpenSuccessCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // The model is not read, so every row shows the same address.
    dimensionCodeImageView->setImage(qrCodeGenerator(codeAddress()));
}

gfx::ImagePtr QVMParentOpenSuccessCell::qrCodeGenerator(const std::string& text) {
    auto image = dev::QRCode::generatorImage(text);
    // A failed encoding gives no image, so the image view is set to null.
    return image ? createNonInterpolatedUIImageFormCIImage(*image, kCodeSize) : nullptr;
}

gfx::ImagePtr QVMParentOpenSuccessCell::createNonInterpolatedUIImageFormCIImage(const dev::CaptureFrame& image,
                                                                               double size) {
    const dev::CaptureFrame grey = image.grey();
    if (grey.empty()) return nullptr;
    // The larger side is fitted into size. A 25 by 25 frame with size 129 gives a scale of 5.16
    // and a 129 by 129 result.
    const double scale = std::min(size / grey.width(), size / grey.height());
    const int width = static_cast<int>(std::trunc(grey.width() * scale));
    const int height = static_cast<int>(std::trunc(grey.height() * scale));
    // A size of zero or less scales the picture to nothing, and no image is returned.
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto& source = grey.pixels();
    const auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(grey.width()) + size_t(x); };
    for (int y = 0; y < height; ++y) {
        // Each target pixel takes the module it falls in: no blending at the edges.
        const int sy = std::min(grey.height() - 1, static_cast<int>(y / scale));
        for (int x = 0; x < width; ++x) {
            // Each target column maps back by division. At x 10 with scale 5.16, 10 ÷ 5.16 = 1.94
            // truncates to source column 1. The min keeps the last column inside the frame.
            const int sx = std::min(grey.width() - 1, static_cast<int>(x / scale));
            const uint32_t v = source[at(sx, sy)];
            // The grey value is copied into each of the three low bytes under a top byte of 0xFF.
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                0xFF000000u | (v << 16) | (v << 8) | v;
        }
    }
    return gfx::Image::fromPixels(width, height, std::move(pixels), 1.0);
}
