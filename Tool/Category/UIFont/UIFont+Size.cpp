/*
 * Takes the main screen's height in points, cut to an integer, compares it with three known
 * heights and shifts the size by the amount set for that height.
 */
#include "Tool/Category/UIFont/UIFont+Size.h"

#include "platform/graphics/Screen.h"

namespace ext {

double customUIFontSize(double size) {
    switch (static_cast<int>(gfx::Screen::main()->size().height)) {
    case 480: return size - 3;
    case 568: return size - 2;
    case 736: return size + 2;
    default: return size;
    }
}

} // namespace ext
