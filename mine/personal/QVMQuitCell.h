#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// A one-label row (loaded from its interface file) with a centred text.
class QVMQuitCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMQuitCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 53;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override;

    void loadInterface();

    const std::shared_ptr<ui::Label>& labelString() const { return labelString_; }

private:
    std::shared_ptr<ui::Label> labelString_;
};
