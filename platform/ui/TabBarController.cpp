/*
 * Keeps a bottom TabBar and the view of the selected child controller inside this controller's
 * view, and swaps the shown child when the index changes. The constructor sizes the bar to the
 * main screen. loadView adds the bar, routes its taps to userSelectIndex and puts the selected
 * child's view beneath it. setViewControllers, setSelectedIndex and setSelectedViewController all
 * end in select, which swaps child views between appearance transitions and then calls
 * layoutContent to size the bar and the child.
 */
#include "platform/ui/TabBarController.h"

#include <algorithm>

#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarItem.h"

namespace ui {

TabBarController::TabBarController() {
    Size s = gfx::Screen::main()->size();
    // The bar starts flush with the bottom of the main screen; a 480-high screen puts it at y 480
    // - 49 = 431. The mask keeps it at the bottom and at full width until layoutContent sets its
    // frame.
    bar_ = std::make_shared<TabBar>(Rect(0, s.height - TabBar::kHeight, s.width, TabBar::kHeight));
    bar_->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin);
}

void TabBarController::loadView() {
    auto v = View::create(gfx::Screen::main()->bounds());
    v->setBackgroundColor(Color::whiteColor());
    v->addSubview(bar_);
    setView(v);
    // The closure holds only a weak reference, so the bar, which this controller owns, cannot keep
    // the controller alive through its tap action.
    std::weak_ptr<TabBarController> weak = std::static_pointer_cast<TabBarController>(self());
    bar_->setTapAction([weak](size_t i) {
        if (auto tab = weak.lock()) tab->userSelectIndex(i);
    });
    // select returns early while the view is unloaded, so the selected child's view is inserted
    // here, below the bar so the bar stays on top.
    if (auto sel = selectedViewController()) v->insertSubviewBelowSubview(sel->view(), bar_);
    layoutContent();
}

ViewControllerPtr TabBarController::selectedViewController() const {
    auto& vcs = viewControllers();
    // An index past the end, including 0 with no children, gives null.
    return selected_ < vcs.size() ? vcs[selected_] : nullptr;
}

std::vector<ViewControllerPtr> TabBarController::appearanceChildren() const {
    if (auto s = selectedViewController()) return {s};
    return {};
}

void TabBarController::refreshItems() {
    std::vector<std::shared_ptr<TabBarItem>> items;
    // Items follow child order, so item i on the bar is child i, the index the tap action reports.
    for (auto& vc : viewControllers()) items.push_back(vc->tabBarItem());
    bar_->setItems(std::move(items));
    bar_->setSelectedIndex(selected_);
}

void TabBarController::setViewControllers(const std::vector<ViewControllerPtr>& vcs, bool) {
    auto old = selectedViewController();
    bool visible = isVisible();
    if (old && visible) old->beginAppearanceTransition(false, false);
    if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
    if (old && visible) old->endAppearanceTransition();
    // The loop runs over a copy so that removing children does not disturb the list being walked.
    for (auto c : std::vector<ViewControllerPtr>(viewControllers())) {
        c->willMoveToParentViewController(nullptr);
        c->removeFromParentViewController();
    }
    for (auto& vc : vcs) {
        addChildViewController(vc);
        vc->didMoveToParentViewController(self());
    }
    // The bar is told index 0 before the early return, so with no children the index stays 0 with
    // no selected controller.
    selected_ = 0;
    refreshItems();
    if (vcs.empty()) return;
    select(0);
}

void TabBarController::select(size_t index) {
    auto& vcs = viewControllers();
    if (index >= vcs.size()) return;
    auto old = selectedViewController();
    auto next = vcs[index];
    // A reselected child still counts as changed when its view is unloaded or not in this view.
    // Example: right after setViewControllers, old and next are both the new first child, and its
    // view still has to be inserted.
    bool changed = old != next || !next->isViewLoaded() || !isViewLoaded() ||
                   next->view()->superview() != view();
    selected_ = index;
    bar_->setSelectedIndex(index);
    // Before this view loads, only the index is stored; loadView inserts the child's view later.
    if (!isViewLoaded() || !changed) return;
    next->loadViewIfNeeded();
    bool visible = isVisible();
    // Both children begin their transitions before the views swap and end them after layout. old
    // == next skips the calls for disappearing.
    if (visible && old && old != next) old->beginAppearanceTransition(false, false);
    if (visible) next->beginAppearanceTransition(true, false);
    if (old && old != next && old->isViewLoaded()) old->view()->removeFromSuperview();
    view()->insertSubviewBelowSubview(next->view(), bar_);
    layoutContent();
    if (visible && old && old != next) old->endAppearanceTransition();
    if (visible) next->endAppearanceTransition();
}

void TabBarController::setSelectedIndex(size_t index) { select(index); }

void TabBarController::setSelectedViewController(const ViewControllerPtr& vc) {
    auto& vcs = viewControllers();
    auto it = std::find(vcs.begin(), vcs.end(), vc);
    if (it != vcs.end()) select(static_cast<size_t>(it - vcs.begin()));
}

void TabBarController::userSelectIndex(size_t index) {
    auto& vcs = viewControllers();
    if (index >= vcs.size()) return;
    auto vc = vcs[index];
    // keep holds this controller alive across the delegate calls, even if a delegate drops its
    // last reference.
    auto keep = self();
    if (auto d = delegate(); d && !d->shouldSelectViewController(*this, vc)) return;
    // Tapping the current tab selects nothing new but pops a navigation stack to its root;
    // didSelect is sent in both cases.
    if (index == selected_) {
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(vc)) nav->popToRootViewControllerAnimated(true);
    } else {
        select(index);
    }
    if (auto d = delegate()) d->didSelectViewController(*this, vc);
}

bool TabBarController::tabBarHiddenByStack() const {
    auto nav = std::dynamic_pointer_cast<NavigationController>(selectedViewController());
    if (!nav) return false;
    auto& stack = nav->viewControllers();
    // Only screens above the root count: begin() + 1 skips it, and an empty stack starts at begin
    // so any_of sees nothing. Example: [root, detail that hides] gives true; [root that hides]
    // gives false.
    return std::any_of(stack.begin() + (stack.empty() ? 0 : 1), stack.end(),
                       [](const ViewControllerPtr& vc) { return vc->hidesBottomBarWhenPushed(); });
}

void TabBarController::layoutContent() {
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    bool hidden = tabBarHiddenByStack();
    bar_->setHidden(hidden);
    bar_->setFrame(Rect(0, b.height() - TabBar::kHeight, b.width(), TabBar::kHeight));
    // Example: bounds 320x568 with an opaque bar shown puts the bar at y 519 and gives the child a
    // height of 519. A translucent or hidden bar gives the child 568, so the bar covers its
    // bottom.
    double h = hidden || bar_->isTranslucent() ? b.height() : b.height() - TabBar::kHeight;
    if (auto sel = selectedViewController(); sel && sel->isViewLoaded()) {
        sel->view()->setFrame(Rect(0, 0, b.width(), h));
        // The navigation controller then lays out its own content again inside the new frame.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(sel)) nav->layoutContent();
    }
}

} // namespace ui
