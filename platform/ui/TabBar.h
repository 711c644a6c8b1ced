#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace ui {

class TabBarItem;

// One tab of the bar: the icon centred in the space above a small title
// that sits at the bottom.
class TabBarButton : public Button {
public:
    void layoutSubviews() override;
};

// The bar of a tab bar controller: height 49 at the bottom, one button per
// item, its icon centred above a small title as a phone in portrait draws it.
// A tap on a button reports the index as a user selection.
class TabBar : public View {
public:
    static constexpr double kHeight = 49;

    explicit TabBar(const Rect& frame);

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setSelectedIndex(size_t index);
    size_t selectedIndex() const { return selected_; }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c);

    void setTapAction(std::function<void(size_t)> fn) { tap_ = std::move(fn); }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    // Rebuilds the buttons from the items.
    void refresh();
    // Gives the buttons the appearance's title colours (run at every change of it).
    void applyAppearance();
    void layoutSubviews() override;
    // The hairline along the top edge, just above the bar.
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;

private:
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<Button>> buttons_;
    size_t selected_ = 0;
    bool translucent_ = true;
    std::optional<Color> barTint_;
    std::function<void(size_t)> tap_;
};

} // namespace ui
