#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TextField.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Button;
class ImageView;
} // namespace ui

// An icon, a hidden number-pad field for a trade password and an eye button
// that shows or hides what was typed. The cell is its field's delegate:
// starting to edit tells the detail block, without a row. The typed text
// lives only in the field.
class QVMIconInputPasswordCell : public KKTableViewBaseCell, public ui::TextFieldDelegate {
    QVM_CELL_CLASS(QVMIconInputPasswordCell, KKTableViewBaseCell)

public:
    void loadInterface();

    // Outlets.
    std::shared_ptr<ui::ImageView> iconImageView;
    ui::LayoutConstraintPtr iconWidthConstraint;
    ui::LayoutConstraintPtr iconHeightConstraint;
    std::shared_ptr<ui::Button> secureButton;
    std::shared_ptr<ui::TextField> passwordInputField;
    // True while the text is hidden.
    bool secureValue = false;

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    void secureButtonClick();
    void inputFieldSecureState();
    void inputFieldNormalState();
    void textFieldDidBeginEditing(ui::TextField&) override;
    void resignKeyBoard();

private:
    // Switches secure entry, keeping the typed text.
    void showSecure(bool secure, const char* eyeImage);
};
