#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/Types.h"

namespace ui {

// A tab's title, image, selected image and badge. The tab bar that shows it
// hears every change at once.
class TabBarItem {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, gfx::ImagePtr image, gfx::ImagePtr selectedImage)
        : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& t) { title_ = t; changed(); }
    const gfx::ImagePtr& image() const { return image_; }
    void setImage(gfx::ImagePtr i) { image_ = std::move(i); changed(); }
    const gfx::ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(gfx::ImagePtr i) { selectedImage_ = std::move(i); changed(); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    // A number or text on a red badge; nullopt: none.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> v) { badge_ = std::move(v); changed(); }
    // A red dot without text (shown when there is no badge value).
    bool showsRedDot() const { return redDot_; }
    void setShowsRedDot(bool on) { redDot_ = on; changed(); }

    // Title colours per state for every tab bar item (the appearance proxy).
    // A change applies at once to the items tab bars show, not only to later ones.
    class Appearance {
    public:
        const std::optional<Color>& titleColor() const { return titleColor_; }
        void setTitleColor(std::optional<Color> c);
        const std::optional<Color>& selectedTitleColor() const { return selectedTitleColor_; }
        void setSelectedTitleColor(std::optional<Color> c);

    private:
        std::optional<Color> titleColor_;
        std::optional<Color> selectedTitleColor_;
    };
    static Appearance& appearance();

    void setObserver(std::function<void()> fn) { observer_ = std::move(fn); }

private:
    void changed() {
        if (observer_) observer_();
    }

    std::string title_;
    gfx::ImagePtr image_, selectedImage_;
    int tag_ = 0;
    std::optional<std::string> badge_;
    bool redDot_ = false;
    std::function<void()> observer_;
};

} // namespace ui
