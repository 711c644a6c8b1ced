#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A row of the platform information page, built in code: a title, an arrow
// and an inset bottom line; touched rows turn grey.
class QVMMinePlatformCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMMinePlatformCell, QVMBaseCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMMinePlatformCellIdentifier";
    static constexpr double kCellHeight = 50;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // A new cell with the identifier, its highlight on and its views in place.
    static std::shared_ptr<QVMMinePlatformCell> create(const std::string& reuseIdentifier);

    // Each made on first use.
    const std::shared_ptr<ui::Label>& titleLabel();
    // Centred and hidden; the page never shows it.
    const std::shared_ptr<ui::Label>& subTitleLabel();
    const ui::ViewPtr& lineView();
    const std::shared_ptr<ui::ImageView>& cornerImageView();

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::Label> titleLabel_, subTitleLabel_;
    ui::ViewPtr lineView_;
    std::shared_ptr<ui::ImageView> cornerImageView_;
};
