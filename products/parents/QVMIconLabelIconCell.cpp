/*
 * A form row with an icon, a label and a disclosure mark. loadInterface builds the views.
 * updateCellWithSource fills them only when the cell's target is step two, then adds the
 * disclosure accessory. On the first such fill it also adds a tap recognizer to the label, which
 * reports the row through callDetail.
 */
#include "products/parents/QVMIconLabelIconCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/InputDetailModel.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/parents/QVMParentAccountStepTwoViewController.h"
#include "products/parents/QVMParentFormLayout.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMIconLabelIconCell);

void QVMIconLabelIconCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    setBackgroundColor(ui::Color::whiteColor());
    leftImageView = ui::ImageView::create();
    contentView()->addSubview(leftImageView);
    std::tie(iconWidthConstraint, iconHeightConstraint) = parents::placeRowIcon(*this, leftImageView);
    // The label spans the full cell height and ends 70 points short of the right edge, where the
    // button begins.
    midLabel = ui::Label::create(ui::Rect(parents::kRowTextLeft, 0, width - parents::kRowTextLeft - 70, kCellHeight));
    midLabel->setFont(gfx::Font::systemFont(15));
    midLabel->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(midLabel);
    rightBtn = ui::Button::create(ui::Rect(width - 70, 7, 30, 30));
    contentView()->addSubview(rightBtn);
}

void QVMIconLabelIconCell::updateCellWithSource(const std::shared_ptr<BaseModel>& model) {
    // On any other page the method returns before touching the views, so a reused cell keeps
    // whatever it showed before.
    if (target != &QVMParentAccountStepTwoViewController::classInfo()) return;
    if (auto detail = std::dynamic_pointer_cast<InputDetailModel>(model)) {
        leftImageView->setImage(gfx::Image::named(detail->iconName));
        midLabel->setText(detail->inputContent);
    }
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    midLabel->setUserInteractionEnabled(true);
    // One recognizer per cell, however often a reused cell is filled again.
    if (labelTap_) return;
    std::weak_ptr<QVMIconLabelIconCell> weak = std::static_pointer_cast<QVMIconLabelIconCell>(self());
    // The capture is weak because the cell owns labelTap_ and the recognizer owns this closure; a
    // strong capture would form a cycle that keeps the cell alive.
    labelTap_ = ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->labelTouchAction();
    });
    midLabel->addGestureRecognizer(labelTap_);
}

// Passing indexPath lets step two's block act only on the bank row.
void QVMIconLabelIconCell::labelTouchAction() { callDetail(std::any(source), std::any(), indexPath); }
