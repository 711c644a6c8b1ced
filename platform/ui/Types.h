#pragma once

#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace ui {

using gfx::AffineTransform;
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

// Where an image of `content` size goes inside `bounds` for a content mode.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

} // namespace ui
