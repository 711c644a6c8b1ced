#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ClassInfo.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Types.h"

namespace ui {

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class ViewController;
class Window;
using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class ModalPresentationStyle { FullScreen, OverFullScreen, OverCurrentContext, Custom };
enum class StatusBarStyle { Default, LightContent };
enum class InterfaceOrientationMask : unsigned { Portrait = 1u << 1, All = 0x1E };

// Durations of the platform's transitions, run on the clock.
constexpr double kPushTransitionDuration = 0.35;
constexpr double kModalTransitionDuration = 0.4;

// The controller of one screen. Its view is made on first read (loadView, then
// viewDidLoad once). Appearance callbacks run on push, pop, present, dismiss
// and tab switch; the did-callbacks and completions of animated transitions
// come after the transition's duration on the clock.
class ViewController : public Responder {
    FND_ROOT_CLASS_NAMED("UIViewController", ViewController)

public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    ViewControllerPtr self() { return std::static_pointer_cast<ViewController>(shared_from_this()); }

    // View.
    ViewPtr view();
    bool isViewLoaded() const { return static_cast<bool>(view_); }
    const ViewPtr& viewIfLoaded() const { return view_; }
    void setView(ViewPtr view);
    void loadViewIfNeeded() { (void)view(); }
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    Appearance appearance() const { return appearance_; }
    // Appeared or appearing.
    bool isVisible() const { return appearance_ == Appearance::Appearing || appearance_ == Appearance::Appeared; }

    // Title and items.
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title);
    std::shared_ptr<NavigationItem> navigationItem();
    virtual std::shared_ptr<TabBarItem> tabBarItem();
    virtual void setTabBarItem(std::shared_ptr<TabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool on) { hidesBottomBar_ = on; }

    // Rules the containers ask; a container answers with its child's (childForRules).
    virtual bool shouldAutorotate() const;
    virtual InterfaceOrientationMask supportedInterfaceOrientations() const;
    virtual StatusBarStyle preferredStatusBarStyle() const;
    virtual ViewControllerPtr childForRules() const { return nullptr; }

    // Containment.
    ViewControllerPtr parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(const ViewControllerPtr& parent);
    virtual void didMoveToParentViewController(const ViewControllerPtr& parent);
    // Swaps two children: `to`'s view takes `from`'s place; completion after the duration.
    void transitionFromViewController(const ViewControllerPtr& from, const ViewControllerPtr& to, double duration,
                                      std::function<void()> animations, std::function<void(bool)> completion);
    // The nearest navigation or tab bar controller above (or this one).
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // Presentation. A child presents from its root ancestor; a presenter that
    // already presents refuses a second presentation (and logs it).
    ModalPresentationStyle modalPresentationStyle() const { return modalStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle s) { modalStyle_ = s; }
    // False when refused.
    bool presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion = {});
    // Dismisses what this controller (or its root ancestor) presents; else the
    // presentation this controller (or an ancestor) belongs to.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewControllerPtr presentedViewController() const;
    ViewControllerPtr presentingViewController() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    // Whether an animated dismissal is running anywhere (touches wait for it).
    static bool isDismissingAny();

    // Appearance forwarding (containers and transitions call them).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    std::shared_ptr<Responder> nextResponder() const override;

    // The controller whose view is `view` (through the responder link), if any.
    static ViewControllerPtr controllerOfView(const View* view);
    // A short description for logs and the UI driver: "Class" or "Class(title)".
    std::string debugName() const;

protected:
    // Children that appear and disappear with this controller.
    virtual std::vector<ViewControllerPtr> appearanceChildren() const;
    // The frame a presented controller takes.
    Rect presentationFrame() const;
    // Containers that keep their children in a meaningful order (a stack).
    std::vector<ViewControllerPtr>& mutableChildren() { return children_; }

private:
    friend class Window;
    ViewControllerPtr presentationRoot();
    std::shared_ptr<const ViewController> self_const() const {
        return std::static_pointer_cast<const ViewController>(shared_from_this());
    }

    ViewPtr view_;
    std::string title_;
    std::shared_ptr<NavigationItem> navItem_;
    std::shared_ptr<TabBarItem> tabItem_;
    bool hidesBottomBar_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    ViewControllerPtr presented_;
    std::weak_ptr<ViewController> presenting_;
    std::weak_ptr<Window> coveredWindow_;  // where the covered presenter's view was taken from
    bool coveredPresenter_ = false;
    ModalPresentationStyle modalStyle_ = ModalPresentationStyle::FullScreen;
    Appearance appearance_ = Appearance::Disappeared;
    bool appearanceAnimated_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
};

// Runs `done` after `duration` on the clock when animated, else now.
void afterTransition(bool animated, double duration, std::function<void()> done);

} // namespace ui
