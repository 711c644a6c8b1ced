#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The three step marks over the parents' forms; the current step's caption
// is dark, the others grey.
class QVMFinanceStepCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMFinanceStepCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 180;
    static constexpr uint32_t kCurrentColor = 0x333333;
    static constexpr uint32_t kOtherColor = 0xA5A5A5;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();

    // Outlets.
    std::shared_ptr<ui::ImageView> leftImageView, midImageView, rightImageView;
    std::shared_ptr<ui::Label> leftLabel, midLabel, rightLabel;

    // Step one, two or three by the row's screen.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // 0, 1 or 2; any other value changes nothing.
    void choiceStep(long step);
};
