/*
 * Puts count or dot badges on views and bar button items. A view's badge is a BadgeView subview
 * found by its tag and pinned over the top-right corner. An item's badge text lives in a
 * process-wide list keyed by weak pointer, and is mirrored onto the item's custom view when it has
 * one. Counts of 0 or less clear the badge, counts over 99 show "99+", and empty text means a red
 * dot.
 */
#include "platform/ui/Badge.h"

#include <algorithm>
#include <map>

#include "platform/foundation/Registry.h"
#include "platform/ui/BarButtonItem.h"

namespace ui {

namespace {
struct ItemBadges {
    std::vector<std::pair<std::weak_ptr<BarButtonItem>, std::string>> values;
    // Drops entries whose items are gone, then returns a pointer into values that stays valid only
    // until the list next changes.
    std::string* find(const std::shared_ptr<BarButtonItem>& item) {
        std::erase_if(values, [](auto& e) { return e.first.expired(); });
        for (auto& e : values)
            if (e.first.lock() == item) return &e.second;
        return nullptr;
    }
};

std::shared_ptr<BadgeView> ensureBadge(const ViewPtr& view) {
    // Reuses an existing badge, so repeated calls update one view rather than stacking.
    if (auto b = badgeOf(view)) return b;
    auto badge = std::make_shared<BadgeView>(Rect());
    badge->setTag(BadgeView::kTag);
    badge->setBackgroundColor(Color::fromHex(0xF43530));
    badge->setTextColor(Color::whiteColor());
    badge->setFont(gfx::Font::systemFont(11));
    badge->setTextAlignment(TextAlignment::Center);
    badge->setClipsToBounds(true);
    // The flexible left and bottom margins keep the badge at the top-right corner when the parent
    // resizes.
    badge->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    view->addSubview(badge);
    return badge;
}

void place(const ViewPtr& view, const std::shared_ptr<BadgeView>& badge) {
    // A dot has a fixed size. Text gets its width plus 8, at least kHeight, so a 20-point label
    // makes a 28-point pill.
    double w = badge->isDot() ? BadgeView::kDotSize : std::max(BadgeView::kHeight, badge->sizeThatFits({}).width + 8);
    double h = badge->isDot() ? BadgeView::kDotSize : BadgeView::kHeight;
    // Centred on the parent's top-right corner, so half the badge sticks out above and to the
    // right.
    badge->setFrame(Rect(view->bounds().width() - w / 2, -h / 2, w, h));
    // A radius of half the height makes a dot a circle and longer text a capsule.
    badge->layer()->setCornerRadius(h / 2);
    // Brought to the front so later subviews do not cover it.
    view->bringSubviewToFront(badge);
}
} // namespace

std::shared_ptr<BadgeView> badgeOf(const ViewPtr& view) {
    if (!view) return nullptr;
    for (auto& s : view->subviews())
        if (s->tag() == BadgeView::kTag)
            if (auto b = std::dynamic_pointer_cast<BadgeView>(s)) return b;
    return nullptr;
}

std::shared_ptr<BadgeView> showBadge(const ViewPtr& view, const std::string& value) {
    if (!view) return nullptr;
    auto badge = ensureBadge(view);
    badge->setText(value);
    place(view, badge);
    return badge;
}

std::shared_ptr<BadgeView> showBadge(const ViewPtr& view, int number) {
    if (number <= 0) {
        clearBadge(view);
        return nullptr;
    }
    // 150 shows as "99+", and 7 as "7".
    return showBadge(view, number > 99 ? std::string("99+") : std::to_string(number));
}

std::shared_ptr<BadgeView> showRedDotBadge(const ViewPtr& view) { return showBadge(view, std::string()); }

void clearBadge(const ViewPtr& view) {
    if (auto b = badgeOf(view)) b->removeFromSuperview();
}

void showBadge(const std::shared_ptr<BarButtonItem>& item, int number) {
    if (!item) return;
    if (number <= 0) return clearBadge(item);
    std::string text = number > 99 ? "99+" : std::to_string(number);
    // Only a custom view gets a visible badge; the value is recorded for the item either way.
    if (item->customView()) showBadge(item->customView(), text);
    auto badges = fnd::shared<ItemBadges>();
    if (auto* v = badges->find(item))
        *v = text;
    else
        badges->values.emplace_back(item, text);
}

void showRedDotBadge(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return;
    if (item->customView()) showRedDotBadge(item->customView());
    auto badges = fnd::shared<ItemBadges>();
    if (auto* v = badges->find(item))
        v->clear();
    else
        badges->values.emplace_back(item, std::string());
}

void clearBadge(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return;
    if (item->customView()) clearBadge(item->customView());
    auto badges = fnd::shared<ItemBadges>();
    // Also drops entries for items that no longer exist.
    std::erase_if(badges->values, [&](auto& e) { return e.first.expired() || e.first.lock() == item; });
}

std::optional<std::string> badgeValue(const std::shared_ptr<BarButtonItem>& item) {
    // nullopt means no badge; an empty string means a red dot.
    if (auto* v = fnd::shared<ItemBadges>()->find(item)) return *v;
    return std::nullopt;
}

} // namespace ui
