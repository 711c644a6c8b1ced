/*
 * Builds one button per item in equal columns and keeps button title colours in step with a shared
 * item appearance. The appearance lives in a slot holding the value and weak references to bars;
 * setting a colour calls appearanceChanged, which reapplies colours on every live bar. setItems
 * registers the bar and hooks each item so that a change calls refresh. refresh rebuilds every
 * button, applies the appearance and lays the buttons out before it places badges, because badge
 * positions depend on the laid-out button bounds.
 */
#include "platform/ui/TabBar.h"

#include <algorithm>

#include "platform/foundation/Registry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Button.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

namespace {

struct TabBarItemAppearanceSlot {
    TabBarItem::Appearance value;
    // The bars showing items, told of every change.
    std::vector<std::weak_ptr<TabBar>> bars;
};

std::shared_ptr<TabBarItemAppearanceSlot> appearanceSlot() { return fnd::shared<TabBarItemAppearanceSlot>(); }

void appearanceChanged() {
    // Iterates over a copy of the list and skips bars that are gone.
    auto bars = appearanceSlot()->bars;
    for (auto& w : bars)
        if (auto bar = w.lock()) bar->applyAppearance();
}

constexpr double kTitleFontSize = 10;
constexpr double kTitleBottomMargin = 2;
constexpr double kTitleSideMargin = 2;
const Color kTitleColor = Color::fromHex(0x929292);
const Color kHairlineColor = Color(0, 0, 0, 0.3);

} // namespace

TabBarItem::Appearance& TabBarItem::appearance() { return appearanceSlot()->value; }

void TabBarItem::Appearance::setTitleColor(std::optional<Color> c) {
    titleColor_ = c;
    appearanceChanged();
}

void TabBarItem::Appearance::setSelectedTitleColor(std::optional<Color> c) {
    selectedTitleColor_ = c;
    appearanceChanged();
}

void TabBarButton::layoutSubviews() {
    const Rect b = bounds();
    auto image = currentImage();
    const Size i = image ? image->size() : Size{0, 0};
    Size t{0, 0};
    if (!currentTitle().empty()) {
        t = titleLabel()->sizeThatFits({0, 0});
        // The title keeps its natural width, capped at the button width minus 2 points on each
        // side: a 64-wide button caps an 80-wide title at 60.
        t.width = std::min(t.width, std::max(0.0, b.width() - 2 * kTitleSideMargin));
    }
    const double titleTop = b.height() - kTitleBottomMargin - t.height;
    if (t.height > 0) titleLabel()->setFrame(Rect(b.midX() - t.width / 2, titleTop, t.width, t.height));
    // The icon is centred in the space above the title, or in the full height when there is no
    // title: height 49 with a 12-high title gives titleTop 35, so a 25-high icon sits at y = 5.
    const double iconSpace = t.height > 0 ? titleTop : b.height();
    if (image) imageView()->setFrame(Rect(b.midX() - i.width / 2, (iconSpace - i.height) / 2, i.width, i.height));
}

TabBar::TabBar(const Rect& frame) : View(frame) { setBackgroundColor(Color::fromHex(0xF8F8F8)); }

void TabBar::setBarTintColor(std::optional<Color> c) {
    barTint_ = c;
    // Clearing the tint restores the default background.
    setBackgroundColor(c ? c : std::optional<Color>(Color::fromHex(0xF8F8F8)));
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    // Old items are detached so they no longer refresh this bar.
    for (auto& i : items_) i->setObserver({});
    items_ = std::move(items);
    // The item observers hold the bar weakly, so items never keep the bar alive.
    std::weak_ptr<TabBar> weak = std::static_pointer_cast<TabBar>(self());
    for (auto& i : items_)
        i->setObserver([weak] {
            if (auto bar = weak.lock()) bar->refresh();
        });
    // A selection past the new item count resets to the first tab.
    if (selected_ >= items_.size()) selected_ = 0;
    auto& bars = appearanceSlot()->bars;
    // Drops expired entries and this bar before adding it once, so repeated setItems calls leave a
    // single entry.
    std::erase_if(bars, [this](const std::weak_ptr<TabBar>& w) { return w.expired() || w.lock().get() == this; });
    bars.push_back(weak);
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
        auto b = std::make_shared<TabBarButton>();
        b->setTitle(item->title(), ControlStateNormal);
        if (!item->title().empty()) b->titleLabel()->setFont(gfx::Font::systemFont(kTitleFontSize));
        b->setImage(item->image(), ControlStateNormal);
        // With no selected image, the selected state shows the normal image.
        b->setImage(item->selectedImage() ? item->selectedImage() : item->image(), ControlStateSelected);
        b->setSelected(i == selected_);
        // Each handler captures its own index and a weak bar, and reports the tap through tap_
        // when one is set.
        b->addTarget(nullptr, "", ControlEventTouchUpInside, [weak, i] {
            if (auto bar = weak.lock(); bar && bar->tap_) bar->tap_(i);
        });
        addSubview(b);
        buttons_.push_back(b);
    }
    applyAppearance();
    // Runs before badges are placed, because their position reads the button bounds.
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
            // A button 80 wide puts the badge at x = 50, y = 4.
            badge->setFrame(Rect(buttons_[i]->bounds().midX() + 10, 4, f.width(), f.height()));
        }
    }
}

void TabBar::applyAppearance() {
    const auto& look = TabBarItem::appearance();
    for (auto& b : buttons_) {
        b->setTitleColor(look.titleColor().value_or(kTitleColor), ControlStateNormal);
        // Selected titles default to the bar's tint colour.
        b->setTitleColor(look.selectedTitleColor().value_or(tintColor()), ControlStateSelected);
    }
}

void TabBar::drawRect(gfx::Canvas& canvas, const Rect&) {
    const double pixel = 1 / gfx::Screen::main()->scale();
    // A hairline one physical pixel tall just above the top edge: at scale 2 it is 0.5 points at y
    // = −0.5.
    canvas.fillRect(Rect(0, -pixel, bounds().width(), pixel), kHairlineColor);
}

void TabBar::layoutSubviews() {
    if (buttons_.empty()) return;
    // A bar 375 wide with 5 buttons gives columns 75 wide.
    double w = bounds().width() / static_cast<double>(buttons_.size());
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, bounds().height()));
}

} // namespace ui
