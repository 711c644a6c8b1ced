#pragma once

#include <compare>
#include <string>

namespace ui {

// A row (or item) in a section.
struct IndexPath {
    int section = 0;
    int row = 0;

    static IndexPath forRow(int row, int section) { return {section, row}; }
    int item() const { return row; }
    auto operator<=>(const IndexPath&) const = default;
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
};

} // namespace ui
