#pragma once

#include <memory>
#include <vector>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

// Screens whose view comes from their interface file: the file's builder
// makes the views with the screen as owner (filling its outlets through
// Screen::buildInterface()), and the screen takes the last top-level view.
namespace account {

template <class Screen>
bool registerScreenInterface(const char* name) {
    ui::InterfaceFile::registerBuilder(name, [](const std::shared_ptr<void>& owner) {
        auto screen = std::static_pointer_cast<Screen>(owner);
        return screen ? screen->buildInterface() : std::vector<ui::ViewPtr>{};
    });
    return true;
}

template <class Screen>
ui::ViewPtr loadScreenInterface(const std::shared_ptr<Screen>& screen, const char* name) {
    auto views = ui::InterfaceFile::load(name, std::static_pointer_cast<void>(screen));
    return views.empty() ? ui::View::create() : views.back();
}

// An active constraint: `view`'s top at `anchor`'s attribute + constant.
inline ui::LayoutConstraintPtr pinTop(const ui::ViewPtr& view, const ui::ViewPtr& anchor,
                                      ui::LayoutAttribute attribute, double constant) {
    auto c = ui::LayoutConstraint::constraintWithItem(view, ui::LayoutAttribute::Top, ui::LayoutRelation::Equal, anchor,
                                                      attribute, 1, constant);
    c->setActive(true);
    return c;
}

// Keeps the view's left edge and size as built; its top hangs on `anchor`
// (the constraint returned).
inline ui::LayoutConstraintPtr place(const ui::ViewPtr& view, const ui::ViewPtr& anchor,
                                     ui::LayoutAttribute attribute, double constant) {
    using A = ui::LayoutAttribute;
    const ui::Rect f = view->frame();
    ui::LayoutConstraint::activateConstraints(
        {ui::LayoutConstraint::constraintWithItem(view, A::Left, ui::LayoutRelation::Equal, view->superview(), A::Left,
                                                  1, f.x()),
         ui::LayoutConstraint::constraintWithItem(view, A::Width, ui::LayoutRelation::Equal, nullptr,
                                                  A::NotAnAttribute, 1, f.width()),
         ui::LayoutConstraint::constraintWithItem(view, A::Height, ui::LayoutRelation::Equal, nullptr,
                                                  A::NotAnAttribute, 1, f.height())});
    return pinTop(view, anchor, attribute, constant);
}

} // namespace account
