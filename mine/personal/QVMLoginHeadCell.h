#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The personal page's head row: the picture "head" and the user's masked
// phone, else the user name.
class QVMLoginHeadCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLoginHeadCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 80;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::ImageView>& headImageView() const { return headImageView_; }
    const std::shared_ptr<ui::Label>& headNameLabel() const { return headNameLabel_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::ImageView> headImageView_;
    std::shared_ptr<ui::Label> headNameLabel_;
};
