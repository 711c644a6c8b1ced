/*
 * Draws the subsidy header: a band with the plan's name, a right arrow, a button over the whole
 * band and a faint bottom line. Below it sits an area with a caption, the total, a vertical
 * divider and a count. create builds the view, then build adds each lazily made subview to its
 * parent and activates every constraint in one call. Vertical lengths go through
 * QVMSubsidyScaledLength, so they follow the screen width except on the two design heights.
 */
#include "products/parents/QVMSubsidyHeaderView.h"

#include <cmath>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

double QVMSubsidyScaledLength(double length) {
    const ui::Size screen = gfx::Screen::main()->size();
    // The height is truncated to an int, so only the exact 736 and 667 heights keep the designed
    // length.
    const int height = static_cast<int>(std::trunc(screen.height));
    if (height == 736 || height == 667) return length;
    // A 414 by 896 screen gives 414 × 60 ÷ 375 = 66.24. A 320 by 568 screen gives 51.2.
    return screen.width * length / 375;
}

namespace {

constexpr double kLineAlpha = 0.15;

std::shared_ptr<ui::Label> whiteLabel(const std::string& text, double size) {
    auto label = ui::Label::create();
    label->setText(text);
    label->setTextColor(ui::Color::whiteColor());
    label->setFont(gfx::Font::systemFont(size));
    return label;
}

ui::ViewPtr faintLine() {
    auto line = ui::View::create();
    // The line is F2F2F2 at alpha 0.15, so it shows only faintly over the header.
    line->setBackgroundColor(ext::colorWithHEX(0xF2F2F2).withAlpha(kLineAlpha));
    return line;
}

} // namespace

std::shared_ptr<QVMSubsidyHeaderView> QVMSubsidyHeaderView::create(const ui::Rect& frame) {
    auto view = std::make_shared<QVMSubsidyHeaderView>(frame);
    // create is the one place build runs, so each header gets its subviews and constraints once.
    view->build();
    return view;
}

void QVMSubsidyHeaderView::build() {
    // Each parent is added before its children, and every view is in place before
    // layoutPageSubviews ties them to one another.
    addSubview(planView());
    planView()->addSubview(planLabel());
    planView()->addSubview(arrowImageView());
    planView()->addSubview(detailButton());
    planView()->addSubview(hLineView());
    addSubview(subsidyView());
    subsidyView()->addSubview(titleLabel());
    subsidyView()->addSubview(totalLabel());
    subsidyView()->addSubview(vLineView());
    subsidyView()->addSubview(countLabel());
    layoutPageSubviews();
}

ui::ViewPtr QVMSubsidyHeaderView::planView() {
    // Each getter makes its view on the first call and returns that same view afterwards, so build
    // and the layout step refer to one instance.
    if (!planView_) planView_ = ui::View::create();
    return planView_;
}

std::shared_ptr<ui::Label> QVMSubsidyHeaderView::planLabel() {
    if (!planLabel_) planLabel_ = whiteLabel(kPlanName, 20);
    return planLabel_;
}

std::shared_ptr<ui::ImageView> QVMSubsidyHeaderView::arrowImageView() {
    if (!arrowImageView_) arrowImageView_ = ui::ImageView::create(gfx::Image::named("jiantou-right"));
    return arrowImageView_;
}

std::shared_ptr<ui::Button> QVMSubsidyHeaderView::detailButton() {
    if (!detailButton_) detailButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    return detailButton_;
}

ui::ViewPtr QVMSubsidyHeaderView::hLineView() {
    if (!hLineView_) hLineView_ = faintLine();
    return hLineView_;
}

ui::ViewPtr QVMSubsidyHeaderView::subsidyView() {
    if (!subsidyView_) subsidyView_ = ui::View::create();
    return subsidyView_;
}

std::shared_ptr<ui::Label> QVMSubsidyHeaderView::titleLabel() {
    if (!titleLabel_) titleLabel_ = whiteLabel(kTotalCaption, 12);
    return titleLabel_;
}

std::shared_ptr<ui::Label> QVMSubsidyHeaderView::totalLabel() {
    if (!totalLabel_) totalLabel_ = whiteLabel(kSampleTotal, 24);
    return totalLabel_;
}

ui::ViewPtr QVMSubsidyHeaderView::vLineView() {
    if (!vLineView_) vLineView_ = faintLine();
    return vLineView_;
}

std::shared_ptr<ui::Label> QVMSubsidyHeaderView::countLabel() {
    if (!countLabel_) countLabel_ = whiteLabel(kSampleCount, 12);
    return countLabel_;
}

void QVMSubsidyHeaderView::setTotalSubsidy(const std::string& amount) {
    totalSubsidy_ = amount;
    // The raw amount is kept for totalSubsidy(); only the label shows the money-formatted text.
    totalLabel()->setText(ext::doWithMoney(amount));
}

void QVMSubsidyHeaderView::layoutPageSubviews() {
    using A = ui::LayoutAttribute;
    auto eq = [](const ui::ViewPtr& a, A attr, const ui::ViewPtr& b, A other, double constant = 0) {
        return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, b, other, 1, constant);
    };
    auto fixed = [](const ui::ViewPtr& a, A attr, double constant) {
        return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, nullptr,
                                                        A::NotAnAttribute, 1, constant);
    };
    // Only constraints place these ten views, so none of them keeps autoresizing constraints from
    // its frame.
    for (auto& v : std::vector<ui::ViewPtr>{planView(), planLabel(), arrowImageView(), detailButton(), hLineView(),
                                            subsidyView(), titleLabel(), totalLabel(), vLineView(), countLabel()})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto me = self();
    auto band = planView();
    auto lower = subsidyView();
    // The screen width is read once, so the horizontal line's width does not follow a later change
    // in screen size.
    const double screenWidth = gfx::Screen::main()->size().width;
    // With the 150-point kHeight and a 60-point band on a 667-high screen, the lower area gets the
    // remaining 90 points. The button covers the band. The horizontal line starts at the name's
    // 12-point inset, sits 1 point above the band's bottom and is a screen wide. The divider runs
    // at the centre from the caption's top to the total's bottom, and the count sits 12 points to
    // its right, 3 points above the total's bottom.
    ui::LayoutConstraint::activateConstraints({
        eq(band, A::Top, me, A::Top),
        eq(band, A::Left, me, A::Left),
        eq(band, A::Right, me, A::Right),
        fixed(band, A::Height, QVMSubsidyScaledLength(kPlanHeight)),
        eq(planLabel(), A::CenterY, band, A::CenterY),
        eq(planLabel(), A::Left, band, A::Left, 12),
        eq(arrowImageView(), A::CenterY, band, A::CenterY),
        eq(arrowImageView(), A::Right, band, A::Right, -20),
        eq(detailButton(), A::Top, band, A::Top),
        eq(detailButton(), A::Left, band, A::Left),
        eq(detailButton(), A::Bottom, band, A::Bottom),
        eq(detailButton(), A::Right, band, A::Right),
        eq(hLineView(), A::Left, planLabel(), A::Left),
        eq(hLineView(), A::Bottom, band, A::Bottom, -1),
        fixed(hLineView(), A::Width, screenWidth),
        fixed(hLineView(), A::Height, 1),

        eq(lower, A::Left, me, A::Left),
        eq(lower, A::Width, me, A::Width),
        eq(lower, A::Top, band, A::Bottom),
        eq(lower, A::Bottom, me, A::Bottom),
        eq(titleLabel(), A::Top, lower, A::Top, QVMSubsidyScaledLength(20)),
        eq(titleLabel(), A::Left, lower, A::Left, 12),
        eq(totalLabel(), A::Top, titleLabel(), A::Bottom, QVMSubsidyScaledLength(7)),
        eq(totalLabel(), A::Left, lower, A::Left, 12),
        eq(vLineView(), A::CenterX, lower, A::CenterX),
        eq(vLineView(), A::Top, titleLabel(), A::Top),
        eq(vLineView(), A::Bottom, totalLabel(), A::Bottom),
        fixed(vLineView(), A::Width, 1),
        eq(countLabel(), A::Left, vLineView(), A::Right, 12),
        eq(countLabel(), A::Bottom, totalLabel(), A::Bottom, -3),
    });
}
