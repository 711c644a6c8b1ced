/*
 * Returns the screen held in the shared registry and replaces its point size and scale together.
 */
#include "platform/graphics/Screen.h"

#include "platform/foundation/Registry.h"

namespace gfx {

std::shared_ptr<Screen> Screen::main() { return fnd::shared<Screen>(); }

void Screen::setSize(Size size, double scale) {
    size_ = size;
    scale_ = scale;
}

} // namespace gfx
