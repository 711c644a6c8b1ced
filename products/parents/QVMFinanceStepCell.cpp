/*
 * Draws the three-step progress header for the parents' account forms. loadInterface lays out
 * three marks, three captions and two dotted lines across equal thirds of the screen width.
 * updateCellWithSource picks the dark caption by comparing the cell's target with the three step
 * pages' class infos. choiceStep uses the labels that loadInterface creates, so loadInterface must
 * run first.
 */
#include "products/parents/QVMFinanceStepCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/parents/QVMParentAccountStepOneViewController.h"
#include "products/parents/QVMParentAccountStepThreeViewController.h"
#include "products/parents/QVMParentAccountStepTwoViewController.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMFinanceStepCell);

void QVMFinanceStepCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const double mark = 44, column = width / 3;
    const char* captions[] = {"妈妈的身份", "绑定银行卡", "开户成功"};
    const char* pictures[] = {"parent_step_1", "parent_step_2", "parent_step_3"};
    std::shared_ptr<ui::ImageView>* images[] = {&leftImageView, &midImageView, &rightImageView};
    std::shared_ptr<ui::Label>* labels[] = {&leftLabel, &midLabel, &rightLabel};
    // The dotted way from mark to mark, behind the marks.
    for (int i = 0; i < 2; ++i) {
        // Worked example: on a 375-wide screen the column is 125, so the first line starts at 62.5
        // + 22 + 6 = 90.5, 6 points right of the first mark's edge at 84.5; it is 125 - 44 - 12 =
        // 69 wide and ends at 159.5, 6 points before the second mark at 165.5.
        auto way = ui::View::create(ui::Rect(column * (i + 0.5) + mark / 2 + 6, 70, column - mark - 12, 1));
        way->setBackgroundColor(ext::colorWithHEX(0xDFDFDF));
        contentView()->addSubview(way);
    }
    for (int i = 0; i < 3; ++i) {
        // Each mark is centred in its third of the width; y 48 with height 44 puts its centre at
        // 70, the height of the dotted lines.
        auto image = ui::ImageView::create(ui::Rect(column * (i + 0.5) - mark / 2, 48, mark, mark));
        image->setImage(gfx::Image::named(pictures[i]));
        contentView()->addSubview(image);
        *images[i] = image;
        auto label = ui::Label::create(ui::Rect(column * i, 104, column, 20));
        label->setText(captions[i]);
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(gfx::Font::systemFont(14));
        label->setTextColor(ext::colorWithHEX(kOtherColor));
        contentView()->addSubview(label);
        *labels[i] = label;
    }
}

void QVMFinanceStepCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // A target that matches none of the three pages leaves the captions as they were: grey from
    // loadInterface, or whatever an earlier fill set on a reused cell.
    if (target == &QVMParentAccountStepOneViewController::classInfo()) choiceStep(0);
    else if (target == &QVMParentAccountStepTwoViewController::classInfo()) choiceStep(1);
    else if (target == &QVMParentAccountStepThreeViewController::classInfo()) choiceStep(2);
}

void QVMFinanceStepCell::choiceStep(long step) {
    if (step < 0 || step > 2) return;
    const std::shared_ptr<ui::Label> labels[] = {leftLabel, midLabel, rightLabel};
    // The current caption gets kCurrentColor and every other caption gets kOtherColor, so a later
    // call with another step moves the highlight.
    for (long i = 0; i < 3; ++i) labels[i]->setTextColor(ext::colorWithHEX(i == step ? kCurrentColor : kOtherColor));
}
