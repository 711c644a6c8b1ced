#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/ViewController.h"
#include "shell/base/QVMFlow.h"

class LoadingStateView;
namespace ui {
class NavigationController;
}

// The base of every screen: back item, background, orientation rules, the
// transient message and the waiting indicator, the loading-state view, H5
// pages and the account screens a flow needs (login, real name, registration).
class QVMBaseViewController : public ui::ViewController {
    FND_CLASS(QVMBaseViewController, ui::ViewController)

public:
    using Block = std::function<void()>;

    static constexpr double kHudDuration = 1.0;
    static constexpr const char* kContentURLEvent = "zoq_click_gg_xq";
    static constexpr const char* kGestureLoginNotification = "GestureNormalLoginViewController";

    static std::shared_ptr<QVMBaseViewController> create() { return std::make_shared<QVMBaseViewController>(); }
    // Installs the tap gate (one request per tap) for every screen.
    QVMBaseViewController();

    // Declared for the share panel; the base screen never uses them.
    ui::ViewPtr shareView;
    ui::ViewPtr backView;
    ui::LayoutConstraintPtr topShareViewConstraint;

    // Made on first read and kept.
    std::shared_ptr<LoadingStateView> loadingStateView();
    void setLoadingStateView(std::shared_ptr<LoadingStateView> view) { loadingStateView_ = std::move(view); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    ui::InterfaceOrientationMask supportedInterfaceOrientations() const override {
        return ui::InterfaceOrientationMask::Portrait;
    }
    ui::StatusBarStyle preferredStatusBarStyle() const override { return ui::StatusBarStyle::Default; }

    // Navigation.
    void showLeftItemButton();
    void hideLeftItemButton();
    virtual void leftButtonClick();
    void dismissViewController();
    void popToRootViewController();
    // Pops to the top-most screen of this screen's class (or a subclass); none: nothing.
    void popToViewController();
    // The H5 page host for the URL unchanged, bottom bar hidden, animated.
    void pushWebPage(const std::string& url);
    // Pops the stack, animated, to its top-most screen of the class (or a
    // subclass); false when it holds none.
    static bool popToTopMost(const std::shared_ptr<ui::NavigationController>& nav, const fnd::ClassInfo& screenClass);
    // API base followed by the path, joined as they are.
    void pushToH5(const std::string& path);
    // Records the content-link event, then pushes the page for the URL unchanged.
    void webViewWithContentUrl(const std::string& url);
    // The flow this screen runs in now, for success steps that must outlive it.
    QVMFlow flow() const { return QVMFlow(navigationController()); }
    // Whether the screen is still on a navigation stack.
    bool isInFlow() const { return navigationController() != nullptr; }
    // Pushes the screen on this screen's stack, the tab bar hidden under it.
    void pushHidingBottomBar(const ui::ViewControllerPtr& screen);

    // Feedback. No text (nullptr, nullopt, a JSON null) shows nothing; an
    // empty text shows an empty message.
    void showHudWithText(const std::optional<std::string>& text);
    void showHudWithText(const char* text);
    // A reply value: text as it is, a number as its text, anything else nothing.
    void showHudWithValue(const nlohmann::json& value);
    void showWaitingWithText(const std::optional<std::string>& text);
    void dismissWait();
    void showLoadingStateView(long state, const ui::Rect& frame, Block clickBlock);
    void removeLoadingStateView();
    static ui::ViewPtr viewForHeaderFooterDefautlViewWithHeight(double height);

    // Account screens. The callbacks are handed over; the caller's callbacks
    // decide what is dismissed. The login presentation waits for a later turn
    // and is dropped when this screen is gone by then.
    void showLoginViewController(Block success);
    void showH5LoginViewController(Block success, Block cancel);
    void showUserCertDo(Block success, Block cancel);
    void showUserCertDoWithPush(Block success, Block cancel);
    void showRegisterUserCert(Block success, Block cancel, Block skip);
    void showRegisterViewController();
    // The unlock screen whose buttons log out and ask for a new login.
    void gestureNormalLogin();

protected:
    std::shared_ptr<QVMBaseViewController> baseSelf() {
        return std::static_pointer_cast<QVMBaseViewController>(self());
    }
    std::weak_ptr<QVMBaseViewController> weakSelf() { return baseSelf(); }
    // The navigation wrapper of presented account screens.
    static std::shared_ptr<ui::NavigationController> wrapInNavigation(const ui::ViewControllerPtr& root);

private:
    std::shared_ptr<LoadingStateView> loadingStateView_;
    fnd::ObserverToken gestureObserver_;
};
