#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TabBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

class TabBarController;

// Hears only selections made by the user (taps on the bar), never
// programmatic ones.
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController&, const ViewControllerPtr&) { return true; }
    virtual void didSelectViewController(TabBarController&, const ViewControllerPtr&) {}
};

// Tabs of screens with a bar at the bottom. The tab bar hides while the
// selected stack holds a pushed screen that hides the bottom bar.
class TabBarController : public ViewController {
    FND_CLASS_NAMED("UITabBarController", TabBarController, ViewController)

public:
    static std::shared_ptr<TabBarController> create() { return std::make_shared<TabBarController>(); }
    TabBarController();

    const std::vector<ViewControllerPtr>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(const std::vector<ViewControllerPtr>& vcs, bool animated = false);
    size_t selectedIndex() const { return selected_; }
    // Programmatic: the delegate hears nothing.
    void setSelectedIndex(size_t index);
    ViewControllerPtr selectedViewController() const;
    void setSelectedViewController(const ViewControllerPtr& vc);
    // A tap on a tab: asks the delegate, selects (a tap on the selected
    // navigation stack pops it to its root), then tells the delegate.
    void userSelectIndex(size_t index);

    std::shared_ptr<TabBar> tabBar() const { return bar_; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    ViewControllerPtr childForRules() const override { return selectedViewController(); }

    void loadView() override;
    // Places the selected view and the bar (hidden while a pushed screen hides it).
    void layoutContent();
    bool tabBarHiddenByStack() const;

protected:
    std::vector<ViewControllerPtr> appearanceChildren() const override;

private:
    void select(size_t index);
    void refreshItems();

    std::shared_ptr<TabBar> bar_;
    size_t selected_ = 0;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

} // namespace ui
