#pragma once

#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A stack of screens with a navigation bar. The stack changes at once; the
// views swap at once; the did-callbacks come after the push duration when
// animated. The top screen's view sits below the bar (under it when the bar
// is translucent, in full when it is hidden).
class NavigationController : public ViewController {
    FND_CLASS_NAMED("UINavigationController", NavigationController, ViewController)

public:
    static std::shared_ptr<NavigationController> create(const ViewControllerPtr& root = nullptr);
    NavigationController();

    // Sets the root (init with root view controller); only on an empty stack.
    void setRootViewController(const ViewControllerPtr& root);

    const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerPtr>& vcs, bool animated);
    ViewControllerPtr topViewController() const;
    // What is on screen: what the top screen presents, else the top screen.
    ViewControllerPtr visibleViewController() const;

    void pushViewController(const ViewControllerPtr& vc, bool animated);
    // The popped screen; null on the root.
    ViewControllerPtr popViewControllerAnimated(bool animated);
    // The popped screens (empty when `vc` is not on the stack or is on top).
    std::vector<ViewControllerPtr> popToViewController(const ViewControllerPtr& vc, bool animated);
    std::vector<ViewControllerPtr> popToRootViewControllerAnimated(bool animated);

    std::shared_ptr<NavigationBar> navigationBar() const { return bar_; }
    bool isNavigationBarHidden() const { return bar_->isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated);

    // The root screen's tab item unless one was set on the controller itself.
    std::shared_ptr<TabBarItem> tabBarItem() override;
    void setTabBarItem(std::shared_ptr<TabBarItem> item) override;
    ViewControllerPtr childForRules() const override { return topViewController(); }

    void loadView() override;
    // Where the top screen's view goes.
    Rect contentFrame() const;
    // Places the top screen's view and the bar again.
    void layoutContent();

protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

private:
    void showTop(const ViewControllerPtr& oldTop, bool animated, std::vector<ViewControllerPtr> added);
    void detach(const ViewControllerPtr& vc);
    void refreshBar();

    std::shared_ptr<NavigationBar> bar_;
    bool ownTabItem_ = false;
};

} // namespace ui
