#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
class Switch;
} // namespace ui

// The gesture-lock row of the account-safety page: a title and a switch that
// starts in the state of the stored gesture password.
class QVMLoginSlideCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMLoginSlideCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 53;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Switch>& rightSwitch() const { return rightSwitch_; }

private:
    std::shared_ptr<ui::Label> leftLabel_;
    std::shared_ptr<ui::Switch> rightSwitch_;
};
