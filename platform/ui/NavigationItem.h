#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Types.h"

namespace ui {

// What a screen shows in the navigation bar while it is on top: a title or a
// title view, left and right items, the back item for the screen above it.
// The bar that shows the item hears every change at once.
class NavigationItem {
public:
    using ItemPtr = std::shared_ptr<BarButtonItem>;

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; changed(); }
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr v) { titleView_ = std::move(v); changed(); }

    ItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(ItemPtr item);
    const std::vector<ItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<ItemPtr> items) { left_ = std::move(items); changed(); }
    ItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(ItemPtr item);
    const std::vector<ItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<ItemPtr> items) { right_ = std::move(items); changed(); }
    // Shown on the bar when the screen above this one is on top.
    ItemPtr backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(ItemPtr item) { back_ = std::move(item); changed(); }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool on) { hidesBack_ = on; changed(); }
    bool leftItemsSupplementBackButton() const { return supplement_; }
    void setLeftItemsSupplementBackButton(bool on) { supplement_ = on; changed(); }

    // Set by the bar that shows the item.
    void setObserver(std::function<void()> fn) { observer_ = std::move(fn); }

private:
    void changed() {
        if (observer_) observer_();
    }

    std::string title_;
    ViewPtr titleView_;
    std::vector<ItemPtr> left_, right_;
    ItemPtr back_;
    bool hidesBack_ = false;
    bool supplement_ = false;
    std::function<void()> observer_;
};

inline void NavigationItem::setLeftBarButtonItem(ItemPtr item) {
    left_.clear();
    if (item) left_.push_back(std::move(item));
    changed();
}

inline void NavigationItem::setRightBarButtonItem(ItemPtr item) {
    right_.clear();
    if (item) right_.push_back(std::move(item));
    changed();
}

} // namespace ui
