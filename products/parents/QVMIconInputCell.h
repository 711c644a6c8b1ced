#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// An icon and a text field (the parents' forms). The right-hand
// description button shows only on step two's rows that ask for it. The
// cell is its field's delegate: starting to edit reports the cell's row to
// the detail block; the description button reports no row.
class QVMIconInputCell : public KKTableViewBaseCell, public ui::TextFieldDelegate {
    QVM_CELL_CLASS(QVMIconInputCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 57;
    static constexpr const char* kPhonePlaceholder = "妈妈的手机号";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<ui::ImageView> iconImageView;
    ui::LayoutConstraintPtr iconWidthConstraint;
    ui::LayoutConstraintPtr iconHeightConstraint;
    std::shared_ptr<ui::TextField> inputField;
    std::shared_ptr<ui::Button> descBtn;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    void textFieldDidBeginEditing(ui::TextField&) override;
    void descButtonClick();
    void resignKeyBoard();
};
