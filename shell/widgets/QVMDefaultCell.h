#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// A plain row with a clear background (the push-settings page): a grey note
// on where notifications are switched.
class QVMDefaultCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMDefaultCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 40;
    static constexpr const char* kNote = "如需开启或关闭，请在系统“设置”-“通知”中找到“禾澜通”进行修改";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }
    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& noteLabel() const { return noteLabel_; }

private:
    std::shared_ptr<ui::Label> noteLabel_;
};
