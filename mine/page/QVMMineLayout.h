#pragma once

#include "platform/graphics/Screen.h"
#include "platform/ui/LayoutConstraint.h"

// Short forms of the constraints the mine page's views are laid out with,
// and of its lengths designed for a 375 × 667 screen.
namespace mine_layout {

// The length scaled with the main screen's width.
inline double scaledWidth(double length) { return gfx::Screen::main()->size().width * length / 375; }
// The length scaled with the main screen's height.
inline double scaledHeight(double length) { return gfx::Screen::main()->size().height * length / 667; }

using A = ui::LayoutAttribute;
using ui::constraints::equal;
using ui::constraints::fixed;

// The view placed by constraints from now on.
inline const ui::ViewPtr& constrained(const ui::ViewPtr& view) {
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

} // namespace mine_layout
