/*
 * Sizes and places the prompt label and pattern pad that the gesture screens share, scaling
 * measures to the main screen against a 375 × 568 base.
 */
#include "account/gesture/QVMGestureLayout.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Screen.h"

namespace gesture_layout {

using A = ui::LayoutAttribute;

// For example, 280 on a 414-wide screen gives about 309.1.
double widthScaled(double n) { return gfx::Screen::main()->size().width * n / 375; }
double heightScaled(double n) { return gfx::Screen::main()->size().height * n / 568; }

std::shared_ptr<ui::Label> makePromptLabel(const std::string& text) {
    auto label = ui::Label::create();
    label->setText(text);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(gfx::Font::systemFont(15));
    label->setTextColor(ext::colorWithHEX(kPromptColor));
    label->setBackgroundColor(gfx::Color::clearColor());
    return label;
}

void placePromptAndPad(const ui::ViewPtr& root, const ui::ViewPtr& above, const ui::ViewPtr& label,
                       const ui::ViewPtr& pad) {
    for (const auto& v : {label, pad}) {
        // Autoresizing constraints are turned off before adding, so they cannot clash with the
        // constraints below.
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
    }
    const double side = widthScaled(280);
    // The label and pad hang from the view above, so moving that view moves both.
    ui::LayoutConstraint::activateConstraints({
        equal(label, A::Top, above, A::Bottom, kPromptGap),
        equal(label, A::Left, root, A::Left),
        equal(label, A::Right, root, A::Right),
        fixed(label, A::Height, kPromptHeight),
        equal(pad, A::Top, label, A::Bottom, kPadGap),
        equal(pad, A::CenterX, root, A::CenterX),
        fixed(pad, A::Width, side),
        fixed(pad, A::Height, side),
    });
}

void setPrompt(ui::Label& label, const std::string& text, bool error) {
    label.setText(text);
    // The colour is set on every call, so grey text correctly replaces red.
    label.setTextColor(ext::colorWithHEX(error ? kErrorColor : kPromptColor));
}

} // namespace gesture_layout
