#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/KKTableViewBaseCell.h"

class BaseModel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// Message rows that no screen shows: an activity with its picture, a notice
// with an arrow, and a base row of 86 points.
class QVMMessageActiveCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMMessageActiveCell, KKTableViewBaseCell)

public:
    void loadInterface();
    void awakeFromNib() override;

    std::shared_ptr<ui::Label> titleLabel, activeEndLabel, activeContentLabel, lookDetailLabel;
    std::shared_ptr<ui::ImageView> activeImageView;
    ui::LayoutConstraintPtr activeImageHeightConstraint;

    // (screen width − 20) × 286 / 670, set on the picture's height constraint.
    double layoutActiveImageView();
    // An activity that has ended, or one that runs.
    void activeEnd();
    void activeNoEnd();
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // A fresh cell's content fitting height + 325 − 50.5 + picture height − 130.
    static double cellHeightWithModel(const std::shared_ptr<BaseModel>& model);
};

class QVMMessageNoticeCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMMessageNoticeCell, KKTableViewBaseCell)

public:
    void loadInterface();

    std::shared_ptr<ui::Label> titleLabel, contentLabel;
    std::shared_ptr<ui::ImageView> arrowImageView;
};

class QVMMessageCenterBaseCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMMessageCenterBaseCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 86;
    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }
    void loadInterface() {}
};
