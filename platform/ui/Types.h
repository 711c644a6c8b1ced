#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

namespace ui {

using gfx::AffineTransform;
using gfx::AttributedString;
using gfx::LineBreakMode;
using gfx::Range;
using gfx::TextAlignment;
using gfx::Color;
using gfx::EdgeInsets;
using gfx::Point;
using gfx::Rect;
using gfx::Size;

class View;
using ViewPtr = std::shared_ptr<View>;

// Which parts of a subview stretch when its superview's size changes.
enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Whether a weakly held target is the given object (identity, even once gone).
inline bool sameTarget(const std::weak_ptr<void>& held, const std::shared_ptr<void>& target) {
    return !held.owner_before(target) && !target.owner_before(held);
}

// Where an image of `content` size goes inside `bounds` for a content mode.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

} // namespace ui
