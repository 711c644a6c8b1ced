#include "mine/personal/QVMContactUSCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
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
    using A = ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    const double width = gfx::Screen::main()->size().width;
    const double labelTop = (kCellHeight - kLabelHeight) / 2;
    const auto& content = contentView();

    leftImageView_ = ui::ImageView::create();
    leftImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    content->addSubview(leftImageView_);
    leftImageView_->setTranslatesAutoresizingMaskIntoConstraints(false);
    widthConstraint_ = LayoutConstraint::constraintWithItem(leftImageView_, A::Width, LayoutRelation::Equal, nullptr,
                                                            A::NotAnAttribute, 1, 20);
    heightConstraint_ = LayoutConstraint::constraintWithItem(leftImageView_, A::Height, LayoutRelation::Equal, nullptr,
                                                             A::NotAnAttribute, 1, 18);
    LayoutConstraint::activateConstraints({
        LayoutConstraint::constraintWithItem(leftImageView_, A::Left, LayoutRelation::Equal, content, A::Left, 1,
                                             kIconLeft),
        LayoutConstraint::constraintWithItem(leftImageView_, A::CenterY, LayoutRelation::Equal, content, A::CenterY,
                                             1, 0),
        widthConstraint_,
        heightConstraint_,
    });

    leftLabel_ = ui::Label::create(ui::Rect(kCaptionLeft, labelTop, 120, kLabelHeight));
    leftLabel_->setFont(gfx::Font::systemFont(15));
    leftLabel_->setTextColor(ext::colorWithHEX(kCaptionColor));
    content->addSubview(leftLabel_);

    rightLabel_ = ui::Label::create(ui::Rect(width - 15 - kValueWidth, labelTop, kValueWidth, kLabelHeight));
    rightLabel_->setFont(gfx::Font::systemFont(14));
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));
    rightLabel_->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(rightLabel_);
}

void QVMContactUSCell::prepareForReuse() {
    QVMBaseCell::prepareForReuse();
    rightLabel_->setTextColor(ext::colorWithHEX(kValueColor));
    setHighlightEnabled(true);
}

double QVMContactUSCell::instanceCellHeight() const { return kCellHeight; }
