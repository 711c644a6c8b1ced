#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The settings page's top row: the logo and "禾澜通V" with the version.
class QVMSettingLogoCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMSettingLogoCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 150;
    static constexpr const char* kVersionFormat = "禾澜通V";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    // Only the version text: none of the base cell's wake-up set-up.
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& versionLabel() const { return versionLabel_; }

private:
    std::shared_ptr<ui::ImageView> logoImageView_;
    std::shared_ptr<ui::Label> versionLabel_;
};
