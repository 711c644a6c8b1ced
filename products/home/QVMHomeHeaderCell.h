#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// A left and a right label. No screen shows it.
class QVMHomeHeaderCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMHomeHeaderCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 44;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();

    std::shared_ptr<ui::Label> leftLabel, rightLabel;
};
