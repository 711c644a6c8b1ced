#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Font.h"

namespace ext {

// The platform's system font size, used when no font is given.
inline constexpr double kSystemFontSize = 14;

// Width of the text word-wrapped in a box of the given height and unlimited
// width, rounded up to a whole point.
double widthWithFont(const std::string& text, const std::optional<gfx::Font>& font, double height);

} // namespace ext
