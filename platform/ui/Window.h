#pragma once

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class ViewController;

constexpr double kWindowLevelNormal = 0;
constexpr double kWindowLevelStatusBar = 1000;
constexpr double kWindowLevelAlert = 2000;

// The root of a view hierarchy shown on the screen; a view's window() is the
// Window at the root of its hierarchy. A window joins the application's
// window list when it is shown (makeKeyAndVisible or setHidden(false)).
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
    void setHidden(bool hidden) override;

    // The root controller: its view fills the window, below other subviews.
    // Replacing it takes the old root's view (and what it presents) away.
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> vc);

    // Shown windows, back to front (by level, then by the order they were shown).
    static std::vector<std::shared_ptr<Window>> windows();

private:
    void noteShown();

    double level_ = 0;
    std::shared_ptr<ViewController> root_;
    bool shown_ = false;
};

} // namespace ui
