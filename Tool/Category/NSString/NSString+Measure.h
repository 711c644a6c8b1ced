#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

// Text measurement beside widthWithFont: the text word-wrapped in the font
// (the system font when none is given), sides rounded up to whole points.
namespace ext {

// Height in a box of the given width and unlimited height.
double heightWithFont(const std::string& text, const std::optional<gfx::Font>& font, double width);
// Both sides, in a box of the given width (or height) with the other side unlimited.
gfx::Size sizeWithFontConstrainedToWidth(const std::string& text, const std::optional<gfx::Font>& font, double width);
gfx::Size sizeWithFontConstrainedToHeight(const std::string& text, const std::optional<gfx::Font>& font, double height);
// The characters in reverse order, code point by code point: a surrogate
// pair stays one character.
std::string reverseUTF16String(const std::string& text);

} // namespace ext
