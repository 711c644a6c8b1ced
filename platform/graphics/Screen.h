#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

namespace gfx {

// The main screen: 375×667 points at scale 2 unless a test picks another
// (320×480, 320×568, 414×736). Held in the shared registry, so each test
// starts from the default.
class Screen {
public:
    static std::shared_ptr<Screen> main();

    Rect bounds() const { return Rect({0, 0}, size_); }
    Size size() const { return size_; }
    double scale() const { return scale_; }
    void setSize(Size size, double scale = 2.0);
    // Whether a display shows the screen (a desktop window), drawing every
    // picture put on it at once; headless, only a snapshot draws.
    bool isShown() const { return shown_; }
    void setShown(bool shown) { shown_ = shown; }

private:
    Size size_{375, 667};
    double scale_ = 2.0;
    bool shown_ = false;
};

} // namespace gfx
