#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace ui {

// The root of a view hierarchy shown on the screen. Controllers, levels and
// the application's window list come later; a view's window() is the Window
// at the root of its hierarchy.
class Window : public View {
public:
    // The main screen's bounds when no frame is given.
    static std::shared_ptr<Window> create();
    static std::shared_ptr<Window> create(const Rect& frame);
    explicit Window(const Rect& frame) : View(frame) {}

    double windowLevel() const { return level_; }
    void setWindowLevel(double level) { level_ = level; }

    // Shows the window and makes it the key window.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();

private:
    double level_ = 0;
};

} // namespace ui
