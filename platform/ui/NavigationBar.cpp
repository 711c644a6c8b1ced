/*
 * Builds the bar's subviews from the top navigation item and lays them out. setItems stores the
 * stack and hooks an observer on the top item so each change to it calls refresh. refresh removes
 * every item view, rebuilds the back button, the left and right item views and the title label or
 * title view, then lays them out and puts badges on the buttons. Colours and title attributes take
 * the bar's own setting first, then the shared appearance, then a fixed default. drawRect fills
 * the strip behind the status bar when the bar sits right under it.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Registry.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Badge.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
struct NavigationBarAppearanceSlot {
    NavigationBar::Appearance value;
};
constexpr double kItemMargin = 8;
constexpr double kMinItemWidth = 30;
} // namespace

// Every bar reads this one Appearance; the title attributes and item tint are read when refresh
// rebuilds the views, so a change shows on a bar at its next refresh.
NavigationBar::Appearance& NavigationBar::appearance() { return fnd::shared<NavigationBarAppearanceSlot>()->value; }

std::shared_ptr<NavigationBar> NavigationBar::create(double width) {
    // The frame starts at y 20, under the status bar, and FlexibleWidth lets the bar follow its
    // superview's width.
    auto bar = std::make_shared<NavigationBar>(Rect(0, kStatusBarHeight, width, kHeight));
    bar->setAutoresizingMask(FlexibleWidth);
    return bar;
}

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::fromHex(0xF8F8F8));
}

std::optional<Color> NavigationBar::barTintColor() const {
    // The bar's own tint wins over the appearance's; both may be empty.
    return barTint_ ? barTint_ : appearance().barTintColor;
}

void NavigationBar::setBarTintColor(std::optional<Color> c) {
    barTint_ = c;
    // Clearing the tint puts back the default grey background rather than any appearance bar tint.
    setBackgroundColor(c ? c : std::optional<Color>(Color::fromHex(0xF8F8F8)));
}

Color NavigationBar::itemTintColor() const {
    if (ownTint_) return *ownTint_;
    if (appearance().tintColor) return *appearance().tintColor;
    return View::tintColor();
}

void NavigationBar::setTintColor(std::optional<Color> c) {
    ownTint_ = c;
    View::setTintColor(c);
    // Buttons are built with the tint at refresh time, so they must be rebuilt to take the new
    // colour.
    refresh();
}

void NavigationBar::setTitleTextAttributes(TitleTextAttributes a) {
    titleAttributes_ = std::move(a);
    refresh();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // The old items lose their observer first, so an item that leaves the bar or drops below the
    // top no longer refreshes it.
    for (auto& i : items_) i->setObserver({});
    items_ = std::move(items);
    // The observer holds the bar weakly, since the bar holds the item and the item holds the
    // observer. Only the top item is observed, so edits to lower items, such as the back item's
    // title, show only at the next setItems or refresh.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(self());
    if (auto top = topItem())
        top->setObserver([weak] {
            if (auto bar = weak.lock()) bar->refresh();
        });
    refresh();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // With items [A, B, C] the back item is B; with fewer than two items there is none.
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

void NavigationBar::clearItemViews() {
    for (auto& v : leftViews_) v->removeFromSuperview();
    for (auto& v : rightViews_) v->removeFromSuperview();
    if (backButton_) backButton_->removeFromSuperview();
    if (titleLabel_) titleLabel_->removeFromSuperview();
    if (titleView_) titleView_->removeFromSuperview();
    leftViews_.clear();
    rightViews_.clear();
    backButton_.reset();
    titleLabel_.reset();
    titleView_.reset();
}

ViewPtr NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    // A custom view is used as it is; otherwise a new button shows the image if there is one, else
    // the title.
    if (item->customView()) return item->customView();
    auto button = Button::create();
    if (item->image())
        button->setImage(item->image(), ControlStateNormal);
    else
        button->setTitle(item->title(), ControlStateNormal);
    if (auto font = item->titleFont(ControlStateNormal)) button->titleLabel()->setFont(*font);
    // The item's own tint wins over the bar's item tint.
    button->setTitleColor(item->tintColor().value_or(itemTintColor()), ControlStateNormal);
    button->setEnabled(item->isEnabled());
    std::weak_ptr<BarButtonItem> weak = item;
    // The button holds the item weakly and sends the item's action on touch-up inside.
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [weak] {
        if (auto i = weak.lock()) i->sendAction();
    });
    return button;
}

void NavigationBar::refresh() {
    // Every call tears down and rebuilds all item views, so views from an earlier call must not be
    // kept by callers.
    clearItemViews();
    auto top = topItem();
    if (!top) return;
    for (auto& item : top->leftBarButtonItems()) leftViews_.push_back(viewForItem(item));
    for (auto& item : top->rightBarButtonItems()) rightViews_.push_back(viewForItem(item));
    // The back button needs an item below and no hidesBackButton on the top item; left items hide
    // it unless they are set to supplement it. Example: one left item with supplement off gives no
    // back button.
    bool showBack = backItem() && !top->hidesBackButton() &&
                    (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton());
    if (showBack) {
        auto below = backItem();
        // The title comes from the lower item's back item, else its title, else "Back".
        std::string text = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
        if (text.empty()) text = "Back";
        backButton_ = Button::create();
        backButton_->setTitle(text, ControlStateNormal);
        backButton_->setTitleColor(itemTintColor(), ControlStateNormal);
        std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(self());
        backButton_->addTarget(nullptr, "", ControlEventTouchUpInside, [weak] {
            // Does nothing until setBackAction has been called; the navigation controller sets it
            // to pop.
            if (auto bar = weak.lock(); bar && bar->back_) bar->back_();
        });
        addSubview(backButton_);
    }
    for (auto& v : leftViews_) addSubview(v);
    for (auto& v : rightViews_) addSubview(v);
    if (top->titleView()) {
        titleView_ = top->titleView();
        addSubview(titleView_);
    } else {
        titleLabel_ = Label::create();
        titleLabel_->setText(top->title());
        titleLabel_->setFont(titleAttributes_.font.value_or(
            appearance().titleTextAttributes.font.value_or(gfx::Font::boldSystemFont(17))));
        titleLabel_->setTextColor(titleAttributes_.color.value_or(
            appearance().titleTextAttributes.color.value_or(Color::blackColor())));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        // As a plain label it lets touches through to views added to the bar.
        titleLabel_->setUserInteractionEnabled(false);
        addSubview(titleLabel_);
    }
    // Frames are set before badges are added to the buttons.
    layoutSubviews();
    // Badges kept for items without a custom view show on their buttons.
    auto badge = [](const std::vector<std::shared_ptr<BarButtonItem>>& items, const std::vector<ViewPtr>& views) {
        // Items and views pair by index because viewForItem made one view per item in the same
        // order.
        for (size_t i = 0; i < items.size() && i < views.size(); ++i)
            if (auto v = badgeValue(items[i]); v && !items[i]->customView()) showBadge(views[i], *v);
    };
    badge(top->leftBarButtonItems(), leftViews_);
    badge(top->rightBarButtonItems(), rightViews_);
}

double NavigationBar::backgroundExtensionAbove() const {
    auto w = window();
    const double top = w ? convertRectToView(bounds(), w).y() : frame().y();
    // Example: a bar at y 20 in its window gives 20; one at y 64 gives 0. The 0.01 tolerance
    // allows for rounding in the conversion.
    return std::abs(top - kStatusBarHeight) < 0.01 ? kStatusBarHeight : 0;
}

void NavigationBar::drawRect(gfx::Canvas& canvas, const Rect&) {
    const double above = backgroundExtensionAbove();
    auto bg = backgroundColor();
    // The strip lies above the bounds at negative y; nothing is drawn for a clear or missing
    // background.
    if (above > 0 && bg && !bg->isClear()) canvas.fillRect(Rect(0, -above, bounds().width(), above), *bg);
}

void NavigationBar::layoutSubviews() {
    double w = bounds().width(), h = bounds().height();
    auto place = [&](const ViewPtr& v, double x) {
        Size s = v->sizeThatFits({w, h});
        // Width is at least 30 and height between 30 and the bar's height. Example: a view fitting
        // 12 by 18 in a 44 high bar gets 30 by 30 at y (44 - 30) / 2 = 7.
        double vw = std::max(kMinItemWidth, s.width), vh = std::min(h, std::max(s.height, 30.0));
        // Views other than buttons that already have a size keep it; buttons and the back button
        // always take their fitted size.
        if (v->frame().width() > 0 && v->frame().height() > 0 && v != backButton_ &&
            !std::dynamic_pointer_cast<Button>(v))
            vw = v->frame().width(), vh = v->frame().height();
        v->setFrame(Rect(x, (h - vh) / 2, vw, vh));
        return vw;
    };
    double left = kItemMargin;
    // The back button comes first, then left items, each followed by an 8 point margin.
    if (backButton_) left += place(backButton_, left) + kItemMargin;
    for (auto& v : leftViews_) left += place(v, left) + kItemMargin;
    double right = w - kItemMargin;
    // Right items run inward from the right edge, so the first one is rightmost. The width is
    // worked out here the same way place does, so the x is known before placing.
    for (auto& v : rightViews_) {
        Size s = v->sizeThatFits({w, h});
        double vw = std::max(kMinItemWidth, s.width);
        if (!std::dynamic_pointer_cast<Button>(v) && v->frame().width() > 0) vw = v->frame().width();
        right -= vw;
        place(v, right);
        right -= kItemMargin;
    }
    // The title keeps equal insets on both sides, using the wider side. Example: w 320, left ends
    // at 90, right at 270 (50 from the edge), so side is 90 and the title spans 90 to 230.
    double side = std::max(left, w - right);
    double tw = std::max(0.0, w - 2 * side);
    if (titleLabel_) titleLabel_->setFrame(Rect(side, 0, tw, h));
    if (titleView_) {
        Size s = titleView_->frame().size;
        // A title view keeps its own size and is centred in the bar whatever items are shown.
        titleView_->setFrame(Rect((w - s.width) / 2, (h - s.height) / 2, s.width, s.height));
    }
}

} // namespace ui
