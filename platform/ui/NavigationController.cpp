/*
 * Keeps a stack of child view controllers and shows the top one's view under a navigation bar.
 * Push, pop, popTo and setViewControllers first change the child list, then call showTop. showTop
 * gives the bar the items of the new stack, puts the new top's view below the bar, and runs
 * appearance callbacks when on screen. After the transition it removes the old view and sends
 * didMoveToParentViewController to the added children. The bar's back button pops through a weakly
 * held reference to the controller.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

std::shared_ptr<NavigationController> NavigationController::create(const ViewControllerPtr& root) {
    auto nav = std::make_shared<NavigationController>();
    // A null root leaves the stack empty.
    if (root) nav->setRootViewController(root);
    return nav;
}

// The bar is sized to the screen here; loadView and layoutContent set it to the view's width.
NavigationController::NavigationController() : bar_(NavigationBar::create(gfx::Screen::main()->size().width)) {}

void NavigationController::setRootViewController(const ViewControllerPtr& root) {
    // Only sets a root on an empty stack; otherwise nothing happens.
    if (!root || !viewControllers().empty()) return;
    pushViewController(root, false);
}

void NavigationController::loadView() {
    auto v = View::create(gfx::Screen::main()->bounds());
    v->setBackgroundColor(Color::whiteColor());
    bar_->setFrame(Rect(0, NavigationBar::kStatusBarHeight, v->bounds().width(), NavigationBar::kHeight));
    v->addSubview(bar_);
    setView(v);
    std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(self());
    // Weak, since the controller holds the bar and the bar holds this action.
    bar_->setBackAction([weak] {
        if (auto nav = weak.lock()) nav->popViewControllerAnimated(true);
    });
    // Pushes made before the view loaded placed no views, so the top's view is added here.
    if (auto top = topViewController()) {
        auto tv = top->view();
        tv->setFrame(contentFrame());
        v->insertSubviewBelowSubview(tv, bar_);
    }
    refreshBar();
}

ViewControllerPtr NavigationController::topViewController() const {
    return viewControllers().empty() ? nullptr : viewControllers().back();
}

ViewControllerPtr NavigationController::visibleViewController() const {
    auto top = topViewController();
    if (!top) return nullptr;
    // A presented controller that is this controller itself is not reported; the top is returned
    // instead.
    if (auto p = top->presentedViewController(); p && p.get() != this) return p;
    return top;
}

std::vector<ViewControllerPtr> NavigationController::appearanceChildren() const {
    if (auto top = topViewController()) return {top};
    return {};
}

Rect NavigationController::contentFrame() const {
    Rect b = isViewLoaded() ? viewIfLoaded()->bounds() : gfx::Screen::main()->bounds();
    // Translucent, the default, or hidden bars give the full bounds. Otherwise, example: a 480
    // high view gives y 64 and height 416.
    if (bar_->isHidden() || bar_->isTranslucent()) return Rect(0, 0, b.width(), b.height());
    double top = NavigationBar::kStatusBarHeight + NavigationBar::kHeight;
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
}

void NavigationController::layoutContent() {
    if (!isViewLoaded()) return;
    bar_->setFrame(Rect(0, NavigationBar::kStatusBarHeight, view()->bounds().width(), NavigationBar::kHeight));
    if (auto top = topViewController(); top && top->isViewLoaded()) top->view()->setFrame(contentFrame());
}

void NavigationController::refreshBar() {
    std::vector<std::shared_ptr<NavigationItem>> items;
    for (auto& vc : viewControllers()) items.push_back(vc->navigationItem());
    bar_->setItems(std::move(items));
}

void NavigationController::detach(const ViewControllerPtr& vc) {
    vc->willMoveToParentViewController(nullptr);
    vc->removeFromParentViewController();
}

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated) {
    // Ignores null, this controller, and one already on this stack, so the stack holds no
    // duplicates.
    if (!vc || vc.get() == this || vc->parentViewController().get() == this) return;
    auto old = topViewController();
    addChildViewController(vc);
    showTop(old, animated, {vc});
}

ViewControllerPtr NavigationController::popViewControllerAnimated(bool animated) {
    // The root cannot be popped; null is returned.
    if (viewControllers().size() < 2) return nullptr;
    auto old = topViewController();
    // Detaching first makes topViewController name the new top inside showTop.
    detach(old);
    showTop(old, animated, {});
    return old;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewControllerPtr& vc, bool animated) {
    auto& stack = viewControllers();
    auto it = std::find(stack.begin(), stack.end(), vc);
    // Nothing is popped when vc is missing or already on top.
    if (it == stack.end() || it + 1 == stack.end()) return {};
    std::vector<ViewControllerPtr> popped(it + 1, stack.end());
    auto old = topViewController();
    // Screens are detached from the top down.
    for (auto r = popped.rbegin(); r != popped.rend(); ++r) detach(*r);
    showTop(old, animated, {});
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewControllerAnimated(bool animated) {
    if (viewControllers().empty()) return {};
    return popToViewController(viewControllers().front(), animated);
}

void NavigationController::setViewControllers(const std::vector<ViewControllerPtr>& vcs, bool animated) {
    auto old = topViewController();
    auto current = viewControllers();
    // Children missing from the new list are detached; ones kept stay children without being added
    // again.
    for (auto& c : current)
        if (std::find(vcs.begin(), vcs.end(), c) == vcs.end()) detach(c);
    std::vector<ViewControllerPtr> added;
    for (auto& vc : vcs) {
        // Only newly added controllers get didMoveToParentViewController later.
        if (!vc || vc->parentViewController().get() == this) continue;
        addChildViewController(vc);
        added.push_back(vc);
    }
    // The children are reordered to match vcs with nulls and repeats dropped. Example: [A, B, A]
    // gives [A, B].
    auto& kids = mutableChildren();
    std::vector<ViewControllerPtr> ordered;
    for (auto& vc : vcs)
        if (vc && std::find(ordered.begin(), ordered.end(), vc) == ordered.end()) ordered.push_back(vc);
    kids = ordered;
    showTop(old, animated, added);
}

void NavigationController::showTop(const ViewControllerPtr& old, bool animated, std::vector<ViewControllerPtr> added) {
    refreshBar();
    auto me = std::static_pointer_cast<NavigationController>(self());
    // The enclosing tab bar controller lays out its content again after each stack change.
    if (auto tab = tabBarController()) tab->layoutContent();
    auto top = topViewController();
    // Without a loaded view only the parent callbacks run; loadView places the top's view later.
    if (!isViewLoaded()) {
        for (auto& a : added) a->didMoveToParentViewController(me);
        return;
    }
    if (top && top != old) {
        auto v = top->view();
        v->setFrame(contentFrame());
        view()->insertSubviewBelowSubview(v, bar_);
    }
    bool visible = isVisible();
    bool changed = top != old;
    // Animates only when asked, on screen and with a new top.
    bool anim = animated && visible && changed;
    if (visible && changed) {
        if (old) old->beginAppearanceTransition(false, anim);
        if (top) top->beginAppearanceTransition(true, anim);
    }
    afterTransition(anim, kPushTransitionDuration, [me, old, top, visible, changed, added] {
        // The old view is removed only if it is not the top again by now and is still in this
        // view.
        if (old && old != me->topViewController() && old->isViewLoaded() &&
            old->view()->superview() == me->view())
            old->view()->removeFromSuperview();
        if (visible && changed) {
            if (old) old->endAppearanceTransition();
            if (top) top->endAppearanceTransition();
        }
        // Controllers removed during the transition get no didMoveToParentViewController.
        for (auto& a : added)
            if (a->parentViewController() == me) a->didMoveToParentViewController(me);
    });
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    bar_->setHidden(hidden);
    // Resizes the top's view to use or give back the space the bar covered.
    layoutContent();
}

std::shared_ptr<TabBarItem> NavigationController::tabBarItem() {
    // Without an item set on the controller, the root screen's item is used.
    if (!ownTabItem_ && !viewControllers().empty()) return viewControllers().front()->tabBarItem();
    return ViewController::tabBarItem();
}

void NavigationController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    // Once set, the controller's own item is used from then on.
    ownTabItem_ = true;
    ViewController::setTabBarItem(std::move(item));
}

} // namespace ui
