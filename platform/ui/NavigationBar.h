#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

enum class BarStyle { Default, Black };

struct TitleTextAttributes {
    std::optional<gfx::Font> font;
    std::optional<Color> color;
};

// The bar of a navigation controller: y 20, height 44. It shows the top
// item's title (or title view), its left and right items, and a back button
// (titled after the item below) when the top item has no left items. Right
// under the status bar, its background reaches up behind the status bar.
class NavigationBar : public View {
public:
    static constexpr double kHeight = 44;
    static constexpr double kStatusBarHeight = 20;

    static std::shared_ptr<NavigationBar> create(double width);
    explicit NavigationBar(const Rect& frame);

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    std::optional<Color> barTintColor() const;
    void setBarTintColor(std::optional<Color> c);
    BarStyle barStyle() const { return style_; }
    void setBarStyle(BarStyle s) { style_ = s; }
    // The colour of the items: this bar's own, else the appearance's, else the inherited one.
    Color itemTintColor() const;
    void setTintColor(std::optional<Color> c);
    const TitleTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TitleTextAttributes a);

    // Defaults for every navigation bar (the appearance proxy).
    struct Appearance {
        std::optional<Color> tintColor;
        std::optional<Color> barTintColor;
        TitleTextAttributes titleTextAttributes;
    };
    static Appearance& appearance();

    // The stack's items, bottom to top.
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<NavigationItem> backItem() const;
    void setBackAction(std::function<void()> fn) { back_ = std::move(fn); }

    // What the bar shows now (for tests and the UI driver).
    std::shared_ptr<Button> backButton() const { return backButton_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    const std::vector<ViewPtr>& leftItemViews() const { return leftViews_; }
    const std::vector<ViewPtr>& rightItemViews() const { return rightViews_; }

    // Rebuilds the shown items from the top item.
    void refresh();
    void layoutSubviews() override;
    void drawRect(gfx::Canvas& canvas, const Rect& rect) override;
    // How far the background reaches above the bar: the status bar's height
    // when the bar sits right under it at the top of its window, else 0.
    double backgroundExtensionAbove() const;

private:
    ViewPtr viewForItem(const std::shared_ptr<BarButtonItem>& item);
    void clearItemViews();

    std::optional<Color> ownTint_;
    bool translucent_ = true;
    std::optional<Color> barTint_;
    BarStyle style_ = BarStyle::Default;
    TitleTextAttributes titleAttributes_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::function<void()> back_;
    std::shared_ptr<Button> backButton_;
    std::shared_ptr<Label> titleLabel_;
    ViewPtr titleView_;
    std::vector<ViewPtr> leftViews_, rightViews_;
};

} // namespace ui
