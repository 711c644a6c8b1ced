#pragma once

#include <optional>
#include <vector>

namespace ui::visible {

// Lookups on the index path → view maps that tables and collections keep
// for the items in view.
template <class Map>
std::vector<typename Map::mapped_type> views(const Map& m) {
    std::vector<typename Map::mapped_type> out;
    for (auto& [key, v] : m) out.push_back(v);
    return out;
}

template <class Map>
std::vector<typename Map::key_type> keys(const Map& m) {
    std::vector<typename Map::key_type> out;
    for (auto& [key, v] : m) out.push_back(key);
    return out;
}

template <class Map, class T>
std::optional<typename Map::key_type> keyOf(const Map& m, const T* view) {
    for (auto& [key, v] : m)
        if (v.get() == view) return key;
    return std::nullopt;
}

template <class Map>
typename Map::mapped_type find(const Map& m, const typename Map::key_type& key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}

// Puts the item views behind every other subview, in index path order, so
// that the tree reads top to bottom (the maps are ordered by index path).
template <class Map, class Holder>
void orderBehind(const Map& m, Holder& holder) {
    for (auto it = m.rbegin(); it != m.rend(); ++it) holder.sendSubviewToBack(it->second);
}

} // namespace ui::visible
