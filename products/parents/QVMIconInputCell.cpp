/*
 * A form row with an icon, a text field and a description button. loadInterface builds the views.
 * awakeFromNib uses those views to set the default placeholder, hook the button and make the cell
 * the field's delegate, so it must come after loadInterface. updateCellWithSource takes the icon
 * and placeholder from an InputDetailModel and decides whether the button shows. Both editing and
 * button taps go out through callDetail with the row's source.
 */
#include "products/parents/QVMIconInputCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/InputDetailModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "products/parents/QVMParentAccountStepTwoViewController.h"
#include "products/parents/QVMParentFormLayout.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMIconInputCell);

void QVMIconInputCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    setBackgroundColor(ui::Color::whiteColor());
    iconImageView = ui::ImageView::create(gfx::Image::named("phone"));
    contentView()->addSubview(iconImageView);
    // The shared form helper places the icon and returns its width and height constraints, which
    // are kept in the outlets.
    std::tie(iconWidthConstraint, iconHeightConstraint) = parents::placeRowIcon(*this, iconImageView);
    // The field runs from the shared text column to 55 points short of the right edge, which
    // leaves room for the 30-point button at width - 45.
    inputField = ui::TextField::create(ui::Rect(parents::kRowTextLeft, 13, width - parents::kRowTextLeft - 55, 31));
    inputField->setFont(gfx::Font::systemFont(15));
    inputField->setTextColor(ext::colorWithHEX(0x37434F));
    contentView()->addSubview(inputField);
    descBtn = ui::Button::create(ui::Rect(width - 45, 13.5, 30, 30));
    descBtn->setImage(gfx::Image::named("plaint"), ui::ControlStateNormal);
    contentView()->addSubview(descBtn);
}

void QVMIconInputCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    auto me = std::static_pointer_cast<QVMIconInputCell>(self());
    inputField->setPlaceholder(kPhonePlaceholder);
    std::weak_ptr<QVMIconInputCell> weak = me;
    descBtn->addTarget(me, "descButtonClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->descButtonClick();
    });
    inputField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
}

void QVMIconInputCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    auto detail = std::dynamic_pointer_cast<InputDetailModel>(model);
    // Every fill hides the button first, so a reused cell shows it only when this row asks for it;
    // without this, a step-two row could leave the button showing on another row.
    descBtn->setHidden(true);
    if (detail) {
        iconImageView->setImage(gfx::Image::named(detail->iconName));
        inputField->setPlaceholder(detail->inputContent);
    }
    if (target == &QVMParentAccountStepTwoViewController::classInfo() && detail && detail->showRight)
        descBtn->setHidden(false);
}

// Passing the row lets the page's block tell which field started editing and pick its scroll
// offset.
void QVMIconInputCell::textFieldDidBeginEditing(ui::TextField&) { callDetail(std::any(source), std::any(), indexPath); }

void QVMIconInputCell::descButtonClick() { callDetail(std::any(source), std::any(), std::nullopt); }

// The pages call this from their end-editing tap to drop this field's keyboard.
void QVMIconInputCell::resignKeyBoard() { inputField->resignFirstResponder(); }
