#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Label.h"

namespace ui {

class BarButtonItem;

// A red badge at the top-right corner of a view: a dot, or a number/text.
class BadgeView : public Label {
public:
    static constexpr int kTag = 0x0BAD9E;
    static constexpr double kDotSize = 8;
    static constexpr double kHeight = 16;

    explicit BadgeView(const Rect& frame) : Label(frame) {}
    bool isDot() const { return text().empty(); }
};

// Shows (or updates) the badge of `view`. Numbers above 99 show "99+"; a
// number of 0 removes the badge.
std::shared_ptr<BadgeView> showBadge(const ViewPtr& view, const std::string& value);
std::shared_ptr<BadgeView> showBadge(const ViewPtr& view, int number);
std::shared_ptr<BadgeView> showRedDotBadge(const ViewPtr& view);
void clearBadge(const ViewPtr& view);
std::shared_ptr<BadgeView> badgeOf(const ViewPtr& view);

// Badges of bar button items live on their custom view when they have one;
// otherwise they are kept for the item and shown by the bar.
void showBadge(const std::shared_ptr<BarButtonItem>& item, int number);
void showRedDotBadge(const std::shared_ptr<BarButtonItem>& item);
void clearBadge(const std::shared_ptr<BarButtonItem>& item);
// "" for a red dot; nullopt without a badge.
std::optional<std::string> badgeValue(const std::shared_ptr<BarButtonItem>& item);

} // namespace ui
