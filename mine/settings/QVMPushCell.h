#pragma once

#include <memory>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// The push-settings status row: a caption and whether notifications show.
class QVMPushCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMPushCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 53;
    static constexpr const char* kCaption = "接收新消息通知";

    static double cellHeight() { return kCellHeight; }
    // Out of line: it anchors the class in its file, which registers the interface.
    double instanceCellHeight() const override;

    void loadInterface();

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }

private:
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
};
