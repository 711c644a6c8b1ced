/*
 * Finds the controller on display: a normal-level window's presented root controller or the owner
 * of its first subview, then, for a tab bar or navigation controller, one step down to the visible
 * child.
 */
#include "shell/app/UIViewController+Extensive.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace ext {

namespace {
ui::ViewControllerPtr lastChild(const ui::ViewControllerPtr& vc) {
    if (!vc) return nullptr;
    const auto& children = vc->childViewControllers();
    // A controller with no children answers with itself, so an empty stack yields the container.
    return children.empty() ? vc : children.back();
}
} // namespace

ui::ViewControllerPtr getCurrentVC() {
    auto window = ui::Window::keyWindow();
    // A key window at another level, such as an alert, is passed over for the first normal-level
    // window; when there is none, it is kept.
    if (!window || window->windowLevel() != ui::kWindowLevelNormal) {
        for (auto& w : ui::Window::windows())
            if (w->windowLevel() == ui::kWindowLevelNormal) {
                window = w;
                break;
            }
    }
    if (!window) return nullptr;

    ui::ViewControllerPtr candidate;
    if (auto root = window->rootViewController(); root && root->presentedViewController())
        candidate = root->presentedViewController();
    else if (!window->subviews().empty())
        candidate = ui::ViewController::controllerOfView(window->subviews().front().get());
    if (!candidate) return nullptr;

    if (auto tab = std::dynamic_pointer_cast<ui::TabBarController>(candidate))
        return lastChild(tab->selectedViewController());
    if (std::dynamic_pointer_cast<ui::NavigationController>(candidate)) return lastChild(candidate);
    return candidate;
}

} // namespace ext
