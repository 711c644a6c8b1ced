#pragma once

#include "shell/base/QVMBaseCell.h"

// A plain row with a clear background (the push-settings page).
class QVMDefaultCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMDefaultCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 40;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }
    void awakeFromNib() override;
};
