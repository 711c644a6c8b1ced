/*
 * A trade-password row: an icon, a number-pad field and an eye button that switches secure entry.
 * loadInterface builds the views with an empty icon. updateCellWithSource fills the icon and
 * placeholder, starts the field hidden, hooks the eye button, sets the delegate and sets the
 * keypad, and it repeats all of this on every fill. secureButtonClick flips secureValue and calls
 * one of the two state methods, which both go through showSecure.
 */
#include "products/parents/QVMIconInputPasswordCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/InputDetailModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "products/parents/QVMParentFormLayout.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMIconInputPasswordCell);

void QVMIconInputPasswordCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    setBackgroundColor(ui::Color::whiteColor());
    iconImageView = ui::ImageView::create();
    contentView()->addSubview(iconImageView);
    std::tie(iconWidthConstraint, iconHeightConstraint) = parents::placeRowIcon(*this, iconImageView);
    passwordInputField =
        ui::TextField::create(ui::Rect(parents::kRowTextLeft, 7, width - parents::kRowTextLeft - 55, 30));
    passwordInputField->setFont(gfx::Font::systemFont(15));
    passwordInputField->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(passwordInputField);
    secureButton = ui::Button::create(ui::Rect(width - 45, 7, 30, 30));
    contentView()->addSubview(secureButton);
}

void QVMIconInputPasswordCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    if (auto detail = std::dynamic_pointer_cast<InputDetailModel>(model)) {
        iconImageView->setImage(gfx::Image::named(detail->iconName));
        passwordInputField->setPlaceholder(detail->inputContent);
    }
    // Every fill resets the field to hidden text, even on a reused cell that was showing it;
    // secureValue is set to match a few lines below.
    inputFieldSecureState();
    auto me = std::static_pointer_cast<QVMIconInputPasswordCell>(self());
    std::weak_ptr<QVMIconInputPasswordCell> weak = me;
    // The same target and action again adds nothing.
    secureButton->addTarget(me, "secureButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->secureButtonClick();
    });
    // This must agree with the secure state set above: while it is true, the first eye tap shows
    // the text.
    secureValue = true;
    passwordInputField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    passwordInputField->setKeyboardType(ui::KeyboardType::NumberPad);
}

void QVMIconInputPasswordCell::secureButtonClick() {
    // Worked example: after a fill secureValue is true, so one tap sets it false and shows the
    // text with the open eye, and a second tap hides the text again with the closed eye.
    if (!secureValue) {
        secureValue = true;
        inputFieldSecureState();
    } else {
        secureValue = false;
        inputFieldNormalState();
    }
}

void QVMIconInputPasswordCell::inputFieldSecureState() { showSecure(true, "eye-close"); }

void QVMIconInputPasswordCell::inputFieldNormalState() { showSecure(false, "eye-open"); }

void QVMIconInputPasswordCell::showSecure(bool secure, const char* eyeImage) {
    secureButton->setImage(gfx::Image::named(eyeImage), ui::ControlStateNormal);
    // The text is copied out and cleared before secure entry changes, then written back
    // afterwards, so the field holds the same characters after the switch.
    const std::string typed = passwordInputField->text();
    passwordInputField->setText("");
    passwordInputField->setSecureTextEntry(secure);
    passwordInputField->setText(typed);
}

void QVMIconInputPasswordCell::textFieldDidBeginEditing(ui::TextField&) {
    // Unlike the plain input cell, no row is passed; step one's block for this class scrolls to
    // one fixed offset whatever the row.
    callDetail(std::any(source), std::any(), std::nullopt);
}

void QVMIconInputPasswordCell::resignKeyBoard() { passwordInputField->resignFirstResponder(); }
