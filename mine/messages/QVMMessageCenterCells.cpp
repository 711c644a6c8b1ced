/*
 * Builds three message rows in code. The activity row stacks a title, a picture, an end badge, the
 * content and a detail link. The notice row has a title, content and a right arrow, and the base
 * row adds no views. The activity picture's height comes from a constraint that
 * layoutActiveImageView sets from the screen width, and cellHeightWithModel loads a fresh activity
 * cell to measure. Every width derives from the screen width less two 10-point sides.
 */
#include "mine/messages/QVMMessageCenterCells.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMMessageActiveCell);
QVM_REGISTER_CELL_FILE(QVMMessageNoticeCell);
QVM_REGISTER_CELL_FILE(QVMMessageCenterBaseCell);

namespace {

constexpr double kSide = 10;

double contentWidth() {
    // For example, a 375-wide screen gives 355.
    return gfx::Screen::main()->size().width - 2 * kSide;
}

std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size) {
    auto label = ui::Label::create(frame);
    label->setFont(gfx::Font::systemFont(size));
    return label;
}

} // namespace

// --- QVMMessageActiveCell

void QVMMessageActiveCell::loadInterface() {
    const double width = contentWidth();
    titleLabel = makeLabel(ui::Rect(kSide, 12, width, 20), 15);
    // Until awakeFromNib sets the height constraint, the picture is 130 high.
    activeImageView = ui::ImageView::create(ui::Rect(kSide, 40, width, 130));
    activeImageView->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The end badge overlaps the picture's top-left corner.
    activeEndLabel = makeLabel(ui::Rect(kSide, 40, 80, 20), 12);
    activeEndLabel->setText("活动已结束");
    activeContentLabel = makeLabel(ui::Rect(kSide, 180, width, 20), 13);
    activeContentLabel->setNumberOfLines(0);
    lookDetailLabel = makeLabel(ui::Rect(kSide, 210, width, 20), 13);
    lookDetailLabel->setText("查看详情");
    for (const auto& v : {ui::ViewPtr(titleLabel), ui::ViewPtr(activeImageView), ui::ViewPtr(activeEndLabel),
                          ui::ViewPtr(activeContentLabel), ui::ViewPtr(lookDetailLabel)})
        contentView()->addSubview(v);
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    // The constraint starts at a constant 130 with no second item; layoutActiveImageView
    // overwrites the constant.
    activeImageHeightConstraint =
        LayoutConstraint::constraintWithItem(activeImageView, LayoutAttribute::Height, ui::LayoutRelation::Equal,
                                             nullptr, LayoutAttribute::NotAnAttribute, 1, 130);
    LayoutConstraint::activateConstraints({activeImageHeightConstraint});
}

void QVMMessageActiveCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    layoutActiveImageView();
    activeContentLabel->setPreferredMaxLayoutWidth(contentWidth());
}

double QVMMessageActiveCell::layoutActiveImageView() {
    // This keeps a 670:286 shape; a width of 355 gives 355 × 286 / 670 ≈ 151.5.
    const double height = contentWidth() * 286 / 670;
    activeImageHeightConstraint->setConstant(height);
    return height;
}

void QVMMessageActiveCell::activeEnd() {
    for (const auto& label : {titleLabel, activeContentLabel, lookDetailLabel})
        label->setTextColor(ext::colorWithHEX(0xC1C1C1));
    activeEndLabel->setHidden(false);
}

void QVMMessageActiveCell::activeNoEnd() {
    titleLabel->setTextColor(ext::colorWithHEX(0x2A343D));
    activeContentLabel->setHidden(true);
    activeContentLabel->setTextColor(ext::colorWithHEX(0x939597));
    lookDetailLabel->setTextColor(ext::colorWithHEX(0x808080));
}

// Nothing is filled in here, so the measured content is whatever the interface file loaded.
void QVMMessageActiveCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {}

double QVMMessageActiveCell::cellHeightWithModel(const std::shared_ptr<BaseModel>& model) {
    auto cell = ui::InterfaceFile::loadView<QVMMessageActiveCell>("QVMMessageActiveCell");
    // When the interface file cannot be loaded, the height is 0.
    if (!cell) return 0;
    cell->updateCellWithSource(model);
    const double fitting = cell->activeContentLabel->intrinsicContentSize().height;
    // The −130 swaps the picture's loaded height for the computed one. With 40 of content on a
    // 355-wide screen: 40 + 325 − 50.5 + 151.5 − 130 = 336.
    return fitting + 325 - 50.5 + cell->layoutActiveImageView() - 130;
}

// --- QVMMessageNoticeCell

void QVMMessageNoticeCell::loadInterface() {
    const double width = contentWidth();
    // The title and the content end 20 short of the right margin, which leaves room for the arrow.
    titleLabel = makeLabel(ui::Rect(kSide, 12, width - 20, 20), 15);
    contentLabel = makeLabel(ui::Rect(kSide, 36, width - 20, 18), 13);
    // The 8 × 12 arrow's right edge meets the right margin, 24 from the top.
    arrowImageView = ui::ImageView::create(ui::Rect(kSide + width - 8, 24, 8, 12));
    arrowImageView->setImage(gfx::Image::named("jiantou-right"));
    for (const auto& v : {ui::ViewPtr(titleLabel), ui::ViewPtr(contentLabel), ui::ViewPtr(arrowImageView)})
        contentView()->addSubview(v);
}
