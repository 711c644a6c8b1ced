#include "platform/ui/TabBar.h"

#include "platform/foundation/Registry.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

namespace {
struct TabBarItemAppearanceSlot {
    TabBarItem::Appearance value;
};
} // namespace

TabBarItem::Appearance& TabBarItem::appearance() { return fnd::shared<TabBarItemAppearanceSlot>()->value; }

TabBar::TabBar(const Rect& frame) : View(frame) { setBackgroundColor(Color::fromHex(0xF8F8F8)); }

void TabBar::setBarTintColor(std::optional<Color> c) {
    barTint_ = c;
    setBackgroundColor(c ? c : std::optional<Color>(Color::fromHex(0xF8F8F8)));
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    for (auto& i : items_) i->setObserver({});
    items_ = std::move(items);
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(self());
    for (auto& i : items_)
        i->setObserver([weak] {
            if (auto bar = weak.lock()) bar->refresh();
        });
    if (selected_ >= items_.size()) selected_ = 0;
    refresh();
}

void TabBar::setSelectedIndex(size_t index) {
    selected_ = index;
    refresh();
}

void TabBar::refresh() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(self());
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        auto b = Button::create();
        b->setTitle(item->title(), ControlStateNormal);
        b->setImage(item->image(), ControlStateNormal);
        b->setImage(item->selectedImage() ? item->selectedImage() : item->image(), ControlStateSelected);
        auto& look = TabBarItem::appearance();
        b->setTitleColor(look.titleColor.value_or(Color::grayColor()), ControlStateNormal);
        b->setTitleColor(look.selectedTitleColor.value_or(tintColor()), ControlStateSelected);
        b->setSelected(i == selected_);
        b->addTarget(nullptr, "", ControlEventTouchUpInside, [weak, i] {
            if (auto bar = weak.lock(); bar && bar->tap_) bar->tap_(i);
        });
        addSubview(b);
        buttons_.push_back(b);
    }
    layoutSubviews();
    for (size_t i = 0; i < items_.size(); ++i) {
        std::shared_ptr<BadgeView> badge;
        if (items_[i]->badgeValue())
            badge = showBadge(buttons_[i], *items_[i]->badgeValue());
        else if (items_[i]->showsRedDot())
            badge = showRedDotBadge(buttons_[i]);
        // Beside the top-right of the icon, not the corner of the whole tab.
        if (badge) {
            Rect f = badge->frame();
            badge->setFrame(Rect(buttons_[i]->bounds().midX() + 10, 4, f.width(), f.height()));
        }
    }
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    double w = bounds().width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, bounds().height()));
}

} // namespace ui
