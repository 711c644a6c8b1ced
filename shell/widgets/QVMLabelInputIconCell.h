#pragma once

#include <functional>
#include <memory>

#include "platform/ui/TextField.h"
#include "shell/base/QVMBaseCell.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// A labelled text field with an icon button (the reserved phone number of
// the add-card form). The cell is its field's delegate.
class QVMLabelInputIconCell : public QVMBaseCell, public ui::TextFieldDelegate {
    QVM_CELL_CLASS(QVMLabelInputIconCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 60;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::TextField>& centerInputField() const { return centerInputField_; }
    const std::shared_ptr<ui::Button>& rightButton() const { return rightButton_; }
    std::function<void()> fieldBeginResignerBlock;
    std::function<void()> rightButtonClickBlock;

    void rightButtonClick();
    void textFieldDidBeginEditing(ui::TextField&) override;
    void resignKeyBoard();

private:
    std::shared_ptr<ui::Label> leftLabel_;
    std::shared_ptr<ui::TextField> centerInputField_;
    std::shared_ptr<ui::Button> rightButton_;
};
