#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace dev {
class CaptureFrame;
}
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The account opened for a parent: a heading, a note and a QR code of the
// service's fixed download address (a setting of the build). The share
// button has no action.
class QVMParentOpenSuccessCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMParentOpenSuccessCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 438;
    // Points a side of the QR picture.
    static constexpr double kCodeSize = 129;
    static constexpr const char* kCodeAddressSetting = "app.parentsCodeURL";
    static constexpr const char* kDefaultCodeAddress = "https://www.helantong.example/app/download";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();

    // Outlets.
    std::shared_ptr<ui::Label> topTitleLabel;
    std::shared_ptr<ui::ImageView> topLeftImageView;
    std::shared_ptr<ui::Label> topDescLabel;
    std::shared_ptr<ui::Button> shareButton;
    std::shared_ptr<ui::ImageView> dimensionCodeImageView;

    // The address the code holds.
    static std::string codeAddress();

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // A grey QR picture of the text, 129 points a side; none when the text
    // cannot be encoded.
    static gfx::ImagePtr qrCodeGenerator(const std::string& text);
    // The picture scaled by the smaller of size ÷ width and size ÷ height,
    // each module kept sharp (no interpolation), in grey without alpha.
    static gfx::ImagePtr createNonInterpolatedUIImageFormCIImage(const dev::CaptureFrame& image, double size);
};
