#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace ui

// An icon, a label and a disclosure mark (step two's bank and region rows).
// Only on step two does it show its content; a tap on the label then reports
// the cell's row to the detail block.
class QVMIconLabelIconCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMIconLabelIconCell, KKTableViewBaseCell)

public:
    void loadInterface();

    // Outlets.
    std::shared_ptr<ui::ImageView> leftImageView;
    ui::LayoutConstraintPtr iconWidthConstraint;
    ui::LayoutConstraintPtr iconHeightConstraint;
    std::shared_ptr<ui::Button> rightBtn;
    std::shared_ptr<ui::Label> midLabel;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    void labelTouchAction();

private:
    std::shared_ptr<ui::TapGestureRecognizer> labelTap_;
};
