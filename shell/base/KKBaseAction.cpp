/*
 * Runs an action's detail callback and turns an untyped value into a number.
 */
#include "shell/base/KKBaseAction.h"

#include <cstddef>

bool KKBaseAction::callDetail(const std::any& source, const std::any& value,
                              const std::optional<ui::IndexPath>& indexPath) const {
    auto block = detailBlock;  // the callback may replace it while it runs
    if (!block) return false;
    block(source, value, indexPath);
    return true;
}

// std::any_cast matches exact types only: a short, char or bool gives nullopt, and 64-bit integers
// beyond 2^53 round in the double.
std::optional<double> KKBaseAction::numberValue(const std::any& value) {
    if (auto v = std::any_cast<int>(&value)) return *v;
    if (auto v = std::any_cast<long>(&value)) return static_cast<double>(*v);
    if (auto v = std::any_cast<long long>(&value)) return static_cast<double>(*v);
    if (auto v = std::any_cast<unsigned>(&value)) return *v;
    if (auto v = std::any_cast<size_t>(&value)) return static_cast<double>(*v);
    if (auto v = std::any_cast<float>(&value)) return *v;
    if (auto v = std::any_cast<double>(&value)) return *v;
    return std::nullopt;
}
