/*
 * Builds the contact row in code from three views: an icon pinned by constraints, a caption with a
 * fixed frame, and a right-aligned value label. The icon's width and height constraints are kept
 * as members so the controller can resize the icon for each row. prepareForReuse puts the value
 * colour and touch highlight back, so one row's changes never carry over to the next row that uses
 * the cell.
 */
#include "mine/personal/QVMContactUSCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "mine/page/QVMMineLayout.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMContactUSCell);

namespace {
constexpr uint32_t kCaptionColor = 0x37434F;
constexpr uint32_t kValueColor = 0xA5A5A5;
constexpr double kIconLeft = 15;
constexpr double kCaptionLeft = 50;
constexpr double kValueWidth = 200;
constexpr double kLabelHeight = 21;
} // namespace

void QVMContactUSCell::loadInterface() {
    using namespace mine_layout;
    const double width = gfx::Screen::main()->size().width;
    // Centres both labels in the 59-point row: (59 - 21) / 2 = 19.
    const double labelTop = (kCellHeight - kLabelHeight) / 2;
    const auto& content = contentView();

    leftImageView_ = ui::ImageView::create();
    leftImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(leftImageView_);
    const ui::ViewPtr icon = constrained(leftImageView_);
    // 20 by 18 is only the starting size; each row sets its own constants on these constraints.
    widthConstraint_ = fixed(icon, A::Width, 20);
    heightConstraint_ = fixed(icon, A::Height, 18);
    ui::LayoutConstraint::activateConstraints({
        equal(icon, A::Left, content, kIconLeft),
        equal(icon, A::CenterY, content),
        widthConstraint_,
        heightConstraint_,
    });

    leftLabel_ = ui::Label::create(ui::Rect(kCaptionLeft, labelTop, 120, kLabelHeight));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(kCaptionColor));
    content->addSubview(leftLabel_);

    // Placed from the screen width, not the content view's, with its right edge 15 points in. On a
    // 375-wide screen the value spans x 160 to 360.
    rightLabel_ = ui::Label::create(ui::Rect(width - 15 - kValueWidth, labelTop, kValueWidth, kLabelHeight));
    rightLabel_->setFont(gfx::Font::systemFont(14));
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(rightLabel_);
}

void QVMContactUSCell::prepareForReuse() {
    QVMBaseCell::prepareForReuse();
    // Undoes the hotline colour and the highlight switched off by other rows.
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));
    setHighlightEnabled(true);
}

double QVMContactUSCell::instanceCellHeight() const { return kCellHeight; }
