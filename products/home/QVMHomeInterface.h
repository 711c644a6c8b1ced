#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace home {

// What a view placed in another interface file does on its coder
// initialiser: loads its own file (itself the owner of the outlets) and
// pins the file's last top-level view to its four edges.
void loadPinnedInterface(const ui::ViewPtr& host, const std::string& file);

// A label of the home rows: the system font of that size in a 0xRRGGBB colour.
std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, uint32_t color,
                                     ui::TextAlignment alignment = ui::TextAlignment::Left);

} // namespace home
