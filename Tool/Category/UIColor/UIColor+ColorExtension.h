#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"

namespace ext {

// 0xRRGGBB, alpha 1; bits above 23 are ignored.
gfx::Color colorWithHEX(uint32_t hex);
// The light grey background of the screens (0xF2F2F2).
gfx::Color defaultColor();
// Components 0 to 255, each divided by 255.
gfx::Color flashColorWithRed(unsigned red, unsigned green, unsigned blue, double alpha);
// Three independent components in [0, 1), alpha 1.
gfx::Color randomColor();
// "RRGGBB..." without prefix: the first six characters as three hex pairs.
// Nothing when there are fewer than six hex digits at the start.
std::optional<gfx::Color> hexChangeFloat(const std::string& hex);

} // namespace ext
