#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Types.h"

namespace ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };

// An item of a navigation or tool bar: a title, an image or a custom view,
// and one action (weak target identity, action name → callback). The bar
// that shows it calls sendAction on a tap.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    static std::shared_ptr<BarButtonItem> initWithTitle(const std::string& title, BarButtonItemStyle style,
                                                        const std::shared_ptr<void>& target,
                                                        const std::string& action, Action fn);
    static std::shared_ptr<BarButtonItem> initWithImage(gfx::ImagePtr image, BarButtonItemStyle style,
                                                        const std::shared_ptr<void>& target,
                                                        const std::string& action, Action fn);
    static std::shared_ptr<BarButtonItem> initWithCustomView(ViewPtr view);

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr i) { image_ = std::move(i); }
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr v) { customView_ = std::move(v); }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { tint_ = c; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // The title's font for a control state (title text attributes); none: the bar's.
    std::optional<gfx::Font> titleFont(unsigned state) const;
    void setTitleFont(std::optional<gfx::Font> font, unsigned state);

    // Replaces the action.
    void setTarget(const std::shared_ptr<void>& target, const std::string& action, Action fn);
    const std::string& action() const { return action_; }
    bool hasTarget(const std::shared_ptr<void>& target) const;
    // Runs the action when the item is enabled and its target (if any) lives.
    bool sendAction();

private:
    std::string title_;
    gfx::ImagePtr image_;
    ViewPtr customView_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    bool enabled_ = true;
    std::optional<Color> tint_;
    int tag_ = 0;
    std::map<unsigned, gfx::Font> titleFonts_;
    std::weak_ptr<void> target_;
    bool hasTarget_ = false;
    std::string action_;
    Action fn_;
};

} // namespace ui
