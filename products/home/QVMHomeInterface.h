#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace home {

// What a view placed in another interface file does on its coder
// initialiser: loads its own file (itself the owner of the outlets) and
// pins the file's last top-level view to its four edges.
void loadPinnedInterface(const ui::ViewPtr& host, const std::string& file);

} // namespace home
