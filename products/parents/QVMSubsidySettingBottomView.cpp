/*
 * Builds the two-button bar under the subsidy settings. create makes the view and runs build once,
 * which takes each button from its lazy getter, adds both as subviews and pins them with Auto
 * Layout to the bar's top and bottom. The stop button is pinned to the left edge and the modify
 * button to the right. Their widths come from the main screen, so on a 375-point screen they are
 * 188.5 and 187.5 points.
 */
#include "products/parents/QVMSubsidySettingBottomView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutConstraint.h"

namespace {

// Makes a custom-type button from a title and two hex colours, with the 1-point light grey border
// that both buttons share.
std::shared_ptr<ui::Button> barButton(const char* title, uint32_t titleColor, uint32_t background) {
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ext::colorWithHEX(titleColor), ui::ControlStateNormal);
    button->setBackgroundColor(ext::colorWithHEX(background));
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(ext::colorWithHEX(0xDFDFDF));
    return button;
}

} // namespace

std::shared_ptr<QVMSubsidySettingBottomView> QVMSubsidySettingBottomView::create() {
    auto view = std::make_shared<QVMSubsidySettingBottomView>();
    view->build();
    return view;
}

std::shared_ptr<ui::Button> QVMSubsidySettingBottomView::stopButton() {
    // Made once and cached, so build and any owner wiring an action get the same button.
    if (!stopButton_) stopButton_ = barButton("终止", 0x37434F, 0xFAFAFA);
    return stopButton_;
}

std::shared_ptr<ui::Button> QVMSubsidySettingBottomView::modifyButton() {
    if (!modifyButton_) modifyButton_ = barButton("修改", 0xFC6368, 0xFEE0E1);
    return modifyButton_;
}

void QVMSubsidySettingBottomView::build() {
    using A = ui::LayoutAttribute;
    auto stop = stopButton(), modify = modifyButton();
    addSubview(stop);
    addSubview(modify);
    stop->setTranslatesAutoresizingMaskIntoConstraints(false);
    modify->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto me = self();
    // Ties one attribute of v to the same attribute of the bar, with multiplier 1 and offset 0.
    auto eq = [&](const ui::ViewPtr& v, A attr) {
        return ui::LayoutConstraint::constraintWithItem(v, attr, ui::LayoutRelation::Equal, me, attr, 1, 0);
    };
    auto width = [](const ui::ViewPtr& v, double w) {
        return ui::LayoutConstraint::constraintWithItem(v, A::Width, ui::LayoutRelation::Equal, nullptr,
                                                        A::NotAnAttribute, 1, w);
    };
    // Taken from the screen, not from the bar, so the two widths fill the bar only while the bar
    // is as wide as the screen.
    const double half = gfx::Screen::main()->size().width * 0.5;
    ui::LayoutConstraint::activateConstraints({
        eq(stop, A::Left), eq(stop, A::Top), eq(stop, A::Bottom), width(stop, half + 1),
        eq(modify, A::Right), eq(modify, A::Top), eq(modify, A::Bottom), width(modify, half),
    });
}
