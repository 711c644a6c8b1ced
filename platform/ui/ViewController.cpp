/*
 * Lazily loads a root view and links it back to the controller as the view's next responder. Child
 * controllers are tracked in a list, and appearance callbacks are forwarded only to children whose
 * views sit inside this controller's view. Modal presentations are stored on the topmost ancestor
 * (the presentation root), and the presented controller points back to it weakly. Every transition
 * finishes through afterTransition, either at once or after a delay on the main queue. Animated
 * dismissals are recorded in a shared list so that isDismissingAny can report them.
 */
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// The screens of animated dismissals under way; a dismissal a reset dropped
// counts no longer once its screens are gone.
std::vector<std::weak_ptr<ViewController>>& leaving() {
    // Function-local static holding weak pointers, so a destroyed controller leaves only an
    // expired entry, which isDismissingAny prunes.
    static std::vector<std::weak_ptr<ViewController>> screens;
    return screens;
}
} // namespace

// With animation off or a duration of zero or less, done runs before this returns; otherwise it
// runs later on the main queue, so callers must not assume their block has run on return.
void afterTransition(bool animated, double duration, std::function<void()> done) {
    if (animated && duration > 0)
        fnd::MainQueue::after(duration, std::move(done));
    else
        done();
}

bool ViewController::isDismissingAny() {
    auto& all = leaving();
    // Pruning happens here, lazily: entries are dropped once their controller is gone or its
    // dismissal completion has cleared beingDismissed_, so the list shrinks only when queried.
    std::erase_if(all, [](const std::weak_ptr<ViewController>& w) {
        auto c = w.lock();
        return !c || !c->isBeingDismissed();
    });
    return !all.empty();
}

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

// The view is loaded once. If a loadView override leaves view_ null, a screen-sized view is used
// instead, and viewDidLoad runs only after some view exists.
ViewPtr ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(View::create(gfx::Screen::main()->bounds()));
        viewDidLoad();
    }
    return view_;
}

// The old view stops forwarding to this controller and the new one forwards to it weakly;
// controllerOfView depends on this link.
void ViewController::setView(ViewPtr view) {
    if (view_) view_->setNextResponderOverride({});
    view_ = std::move(view);
    if (view_) view_->setNextResponderOverride(weak_from_this());
}

void ViewController::loadView() { setView(View::create(gfx::Screen::main()->bounds())); }

// The navigation item is created on demand here, but the tab item is updated only if it already
// exists, because tabBarItem seeds a new one from title_.
void ViewController::setTitle(const std::string& title) {
    title_ = title;
    navigationItem()->setTitle(title);
    if (tabItem_) tabItem_->setTitle(title);
}

// A lazily created item takes the current title, so setting the title before or after first access
// gives the same result.
std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    if (!navItem_) {
        navItem_ = std::make_shared<NavigationItem>();
        navItem_->setTitle(title_);
    }
    return navItem_;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    // A new tab item starts with the current title and null images.
    if (!tabItem_) tabItem_ = std::make_shared<TabBarItem>(title_, nullptr, nullptr);
    return tabItem_;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) { tabItem_ = std::move(item); }

bool ViewController::shouldAutorotate() const {
    // Defers to childForRules when it returns a controller; otherwise rotation is allowed.
    auto c = childForRules();
    return c ? c->shouldAutorotate() : true;
}

InterfaceOrientationMask ViewController::supportedInterfaceOrientations() const {
    auto c = childForRules();
    // Without a deferring child, the default is portrait only.
    return c ? c->supportedInterfaceOrientations() : InterfaceOrientationMask::Portrait;
}

StatusBarStyle ViewController::preferredStatusBarStyle() const {
    auto c = childForRules();
    return c ? c->preferredStatusBarStyle() : StatusBarStyle::Default;
}

// --- containment

void ViewController::addChildViewController(const ViewControllerPtr& child) {
    // Null, self and an existing child are ignored. A controller owned by another parent is
    // detached first, which sends it didMoveToParentViewController(nullptr). This method itself
    // never calls didMoveToParentViewController.
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    if (child->parentViewController()) child->removeFromParentViewController();
    child->willMoveToParentViewController(self());
    children_.push_back(child);
    child->parent_ = self();
}

void ViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // Keeps this controller alive while it is erased from the parent's list, which may hold its
    // last strong reference.
    auto keep = self();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void ViewController::willMoveToParentViewController(const ViewControllerPtr&) {}

void ViewController::didMoveToParentViewController(const ViewControllerPtr& parent) {
    // A child whose view was put on a parent that is on screen appears with it.
    if (parent && parent->isVisible() && isViewLoaded() && parent->isViewLoaded() &&
        view_->isDescendantOfView(parent->view_.get()) && !isVisible()) {
        // Begins and ends at once, unanimated; the !isVisible check prevents repeating callbacks.
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    }
}

void ViewController::transitionFromViewController(const ViewControllerPtr& from, const ViewControllerPtr& to,
                                                  double duration, std::function<void()> animations,
                                                  std::function<void(bool)> completion) {
    // Both controllers must already be children of this one; otherwise nothing happens and the
    // completion is never called.
    if (!from || !to || from->parentViewController().get() != this || to->parentViewController().get() != this)
        return;
    // The new view is placed only when the old view is loaded and in a superview; it takes the old
    // frame and goes just above the old view.
    auto holder = from->isViewLoaded() ? from->view()->superview() : nullptr;
    auto toView = to->view();
    if (holder) {
        toView->setFrame(from->view()->frame());
        holder->insertSubviewAboveSubview(toView, from->view());
    }
    bool visible = isVisible();
    bool animated = duration > 0;
    // Appearance callbacks are sent only while this controller is visible.
    if (visible) {
        from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (animations) animations();
    afterTransition(animated, duration, [from, to, visible, completion = std::move(completion)] {
        if (from->isViewLoaded()) from->view()->removeFromSuperview();
        if (visible) {
            from->endAppearanceTransition();
            to->endAppearanceTransition();
        }
        // The completion always receives true, because nothing here cancels the transition.
        if (completion) completion(true);
    });
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    // Walks the parents upward, excluding this controller, and returns the nearest navigation
    // controller.
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(p)) return nav;
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (auto p = parentViewController(); p; p = p->parentViewController())
        if (auto tab = std::dynamic_pointer_cast<TabBarController>(p)) return tab;
    return nullptr;
}

// --- appearance

std::vector<ViewControllerPtr> ViewController::appearanceChildren() const {
    std::vector<ViewControllerPtr> out;
    if (!view_) return out;
    for (auto& c : children_)
        if (c->isViewLoaded() && c->view_->isDescendantOfView(view_.get())) out.push_back(c);
    return out;
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // Repeated begins are ignored. Touching view() loads the view before viewWillAppear, and
        // children are notified after this controller.
        if (isVisible()) return;
        (void)view();
        appearance_ = Appearance::Appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isVisible()) return;
        appearance_ = Appearance::Disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    for (auto& c : appearanceChildren()) c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // Completes only a pending transition and reuses the animated flag saved at begin. Otherwise
    // it returns without visiting children.
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& c : appearanceChildren()) c->endAppearanceTransition();
}

// --- presentation

ViewControllerPtr ViewController::presentationRoot() {
    auto vc = self();
    while (auto p = vc->parentViewController()) vc = p;
    return vc;
}

ViewControllerPtr ViewController::presentedViewController() const {
    auto vc = std::const_pointer_cast<ViewController>(self_const());
    return vc->presentationRoot()->presented_;
}

ViewControllerPtr ViewController::presentingViewController() const {
    // Includes this controller: returns the presenter of the nearest ancestor that was itself
    // presented.
    for (auto vc = std::const_pointer_cast<ViewController>(self_const()); vc; vc = vc->parentViewController())
        if (auto p = vc->presenting_.lock()) return p;
    return nullptr;
}

Rect ViewController::presentationFrame() const {
    if (view_)
        if (auto w = view_->window()) return w->bounds();
    return gfx::Screen::main()->bounds();
}

bool ViewController::presentViewController(const ViewControllerPtr& vc, bool animated,
                                           std::function<void()> completion) {
    // Fails on null, on self, when the root is already presenting, or when vc is already presented
    // or has a parent. Returns true before any animation ends.
    if (!vc || vc.get() == this) return false;
    auto presenter = presentationRoot();
    if (presenter->presented_) {
        fnd::logf("Warning: Attempt to present %s on %s which is already presenting %s", vc->debugName().c_str(),
                  presenter->debugName().c_str(), presenter->presented_->debugName().c_str());
        return false;
    }
    if (!vc->presenting_.expired() || vc->parentViewController()) {
        fnd::logf("Application tried to present modally an active controller %s.", vc->debugName().c_str());
        return false;
    }
    presenter->presented_ = vc;
    vc->presenting_ = presenter;
    vc->beingPresented_ = true;

    // Without a loaded presenter view in a window, the presented view gets its frame but is added
    // to no window.
    auto window = presenter->isViewLoaded() ? presenter->view_->window() : nullptr;
    auto v = vc->view();
    v->setFrame(presenter->presentationFrame());
    if (window) window->addSubview(v);
    bool visible = presenter->isVisible();
    // Only a full-screen style over a visible presenter hides the presenter. Its view is then
    // taken out of the window, and coveredWindow_ records that window so dismissal can put the
    // view back.
    bool covers = vc->modalStyle_ == ModalPresentationStyle::FullScreen && visible;
    vc->coveredPresenter_ = covers;
    if (covers) presenter->beginAppearanceTransition(false, animated);
    if (visible) vc->beginAppearanceTransition(true, animated);
    afterTransition(animated, kModalTransitionDuration,
                    [presenter, vc, window, covers, visible, completion = std::move(completion)] {
                        if (covers) {
                            // The screen underneath leaves the window while covered.
                            if (window && presenter->presented_ == vc &&
                                presenter->view_->superview().get() == window.get()) {
                                presenter->view_->removeFromSuperview();
                                vc->coveredWindow_ = window;
                            }
                            presenter->endAppearanceTransition();
                        }
                        if (visible) vc->endAppearanceTransition();
                        vc->beingPresented_ = false;
                        if (completion) completion();
                    });
    return true;
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    // Works from either side. If A presents B and B presents C, calling on A dismisses [B, C],
    // while calling on C uses presenter B and dismisses [C].
    auto root = presentationRoot();
    ViewControllerPtr presenter;
    if (root->presented_)
        presenter = root;
    else
        presenter = root->presenting_.lock();
    if (!presenter || !presenter->presented_) return;

    std::vector<ViewControllerPtr> chain;
    for (auto c = presenter->presented_; c; c = c->presented_) chain.push_back(c);
    auto first = chain.front();
    // Links are cleared at once, so presentedViewController is empty and a new presentation can
    // start while the animation is still running.
    presenter->presented_ = nullptr;
    for (auto& c : chain) {
        c->presenting_.reset();
        c->presented_ = nullptr;
        c->beingDismissed_ = true;
    }
    // While screens leave, the app takes no touches, as on the phone: a tap or
    // a stroke would act on a screen already on its way out.
    if (animated)
        for (auto& c : chain) leaving().push_back(c);
    auto presenterWindow = first->coveredWindow_.lock();
    // The presenter's view goes back into the window just below the first dismissed view and fills
    // the window.
    if (presenterWindow && first->isViewLoaded()) {
        presenterWindow->insertSubviewBelowSubview(presenter->view(), first->view());
        presenter->view()->setFrame(presenterWindow->bounds());
    }
    bool presenterAppears = first->coveredPresenter_;
    for (auto& c : chain) {
        c->coveredWindow_.reset();
        c->coveredPresenter_ = false;
    }
    // Topmost screens go first; controllers that are not visible get no disappear callbacks.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->isVisible()) (*it)->beginAppearanceTransition(false, animated);
    if (presenterAppears) presenter->beginAppearanceTransition(true, animated);
    afterTransition(animated, kModalTransitionDuration,
                    [presenter, chain, presenterAppears, completion = std::move(completion)] {
                        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                            // Views are removed in the same top-down order before each transition
                            // ends and beingDismissed_ is cleared, which isDismissingAny then
                            // notices.
                            if ((*it)->isViewLoaded()) (*it)->view()->removeFromSuperview();
                            (*it)->endAppearanceTransition();
                            (*it)->beingDismissed_ = false;
                        }
                        if (presenterAppears) presenter->endAppearanceTransition();
                        if (completion) completion();
                    });
}

// --- misc

std::shared_ptr<Responder> ViewController::nextResponder() const {
    // The chain runs from the view to the controller (through the override), then to the view's
    // superview, or to the parent controller when the view is detached.
    if (view_)
        if (auto s = view_->superview()) return s;
    return parentViewController();
}

ViewControllerPtr ViewController::controllerOfView(const View* view) {
    if (!view) return nullptr;
    // Only the controller whose own view is exactly this view is returned; a subview that merely
    // forwards to a controller yields null.
    auto vc = std::dynamic_pointer_cast<ViewController>(view->nextResponder());
    return vc && vc->view_.get() == view ? vc : nullptr;
}

std::string ViewController::debugName() const {
    // Class name, followed by the title in parentheses when it is not empty.
    std::string n = objectClass().name();
    if (!title_.empty()) n += "(" + title_ + ")";
    return n;
}

} // namespace ui
