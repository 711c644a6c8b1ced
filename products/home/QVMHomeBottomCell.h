#pragma once

#include "shell/base/KKTableViewBaseCell.h"

// The closing row of the home table: the service's mark and two lines of
// reassurance, no action.
class QVMHomeBottomCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMHomeBottomCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 130;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
};
