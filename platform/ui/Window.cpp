/*
 * Tracks windows in a shared WindowList: the key window and every window shown so far, both held
 * weakly, in the order they were last shown. Showing a window moves it to the end of that list.
 * Showing, hiding and setRootViewController keep the root controller's appearance callbacks in
 * step with whether the window is visible.
 */
#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/foundation/Registry.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ViewController.h"

namespace ui {

namespace {
struct WindowList {
    std::weak_ptr<Window> key;
    std::vector<std::weak_ptr<Window>> shown;
};
std::shared_ptr<WindowList> list() { return fnd::shared<WindowList>(); }
} // namespace

std::shared_ptr<Window> Window::create() { return create(gfx::Screen::main()->bounds()); }

std::shared_ptr<Window> Window::create(const Rect& frame) { return std::make_shared<Window>(frame); }

void Window::makeKeyAndVisible() {
    list()->key = std::static_pointer_cast<Window>(self());
    setHidden(false);
}

bool Window::isKeyWindow() const { return list()->key.lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return list()->key.lock(); }

// Hiding a window whose root is visible runs the root's disappearance at once, without animation.
void Window::setHidden(bool hidden) {
    View::setHidden(hidden);
    if (!hidden) {
        noteShown();
    } else if (root_ && root_->isVisible()) {
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
    }
}

void Window::noteShown() {
    auto l = list();
    auto me = std::static_pointer_cast<Window>(self());
    // Drops dead entries and this window's earlier entry, so a window shown again moves to the
    // end; windows() keeps that order among equal levels.
    std::erase_if(l->shown, [&](const std::weak_ptr<Window>& w) { return w.expired() || w.lock() == me; });
    l->shown.push_back(me);
    shown_ = true;
    // The isVisible check keeps a second show from running the appearance callbacks twice.
    if (root_ && !root_->isVisible()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (vc == root_) return;
    auto old = root_;
    if (old) {
        bool visible = old->isVisible();
        if (visible) old->beginAppearanceTransition(false, false);
        // Walks the chain of presentations, taking away only views that sit directly in this
        // window.
        for (auto p = old->presentedViewController(); p; p = p->presentedViewController())
            if (p->isViewLoaded() && p->view()->superview().get() == this) p->view()->removeFromSuperview();
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        if (visible) old->endAppearanceTransition();
    }
    root_ = std::move(vc);
    if (!root_) return;
    auto v = root_->view();
    v->setFrame(bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Index 0 puts the root's view behind every other subview, such as an overlay already on the
    // window.
    insertSubview(v, 0);
    // A root set before the window is first shown gets its appearance later, from noteShown.
    if (shown_ && !isHidden()) {
        root_->beginAppearanceTransition(true, false);
        root_->endAppearanceTransition();
    }
}

std::vector<std::shared_ptr<Window>> Window::windows() {
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : list()->shown)
        if (auto s = w.lock(); s && !s->isHidden()) out.push_back(s);
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

} // namespace ui
