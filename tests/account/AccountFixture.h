#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/session/QVMUser.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/base/QVMBaseViewController.h"
#include "tests/shell/app/AppShellFixture.h"

// Account screens against the stand-in, without launching the app: a shown
// window whose root screen presents them in a navigation controller.
class AccountScreenTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        root = QVMBaseViewController::create();
        stack = QVMNavigationController::create(root);
        window->setRootViewController(stack);
        runUntilIdle();
    }

    void TearDown() override {
        settle();
        if (window) window->setRootViewController(nullptr);
        stack.reset();
        root.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // Presents the screen in its own navigation controller and lets the transition end.
    std::shared_ptr<ui::NavigationController> present(const ui::ViewControllerPtr& screen) {
        auto nav = QVMNavigationController::create(screen);
        root->presentViewController(nav, false);
        runFor(1);
        return nav;
    }

    // The transient messages on a navigation controller's view, oldest first.
    static std::vector<std::string> messages(const std::shared_ptr<ui::NavigationController>& nav) {
        std::vector<std::string> out;
        for (auto& hud : ui::ProgressHUD::HUDsForView(nav->view())) out.push_back(hud->labelText());
        return out;
    }

    // A new window stack whose root is `screen` (a tab root, say).
    template <class Screen>
    std::shared_ptr<Screen> showRoot(std::shared_ptr<Screen> screen) {
        stack = QVMNavigationController::create(screen);
        window->setRootViewController(stack);
        runFor(1);
        return screen;
    }
    // Pushed on the window's stack, the transition over.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        stack->pushViewController(screen, false);
        runFor(1);
        return screen;
    }
    ui::ViewControllerPtr top() const { return stack->topViewController(); }
    // The top screen as its class (null when it is another).
    template <class Screen>
    std::shared_ptr<Screen> topAs() const {
        return std::dynamic_pointer_cast<Screen>(top());
    }
    // Lets the shown messages go.
    void clearMessages() { runFor(2); }

    // "newbie" on the stand-in, logged in: no phone, not certified.
    void logInNewbie() {
        svc::Session s = service().state().createSession("20160002");
        auto u = QVMUser::sharedUser();
        u->setUserId(s.userId);
        u->setUserName("newbie");
        u->setLoginToken(s.loginToken);
        u->setAccessToken(s.accessToken);
        u->setPurse(s.purse);
        u->setPurseId(s.purseId);
        u->setPursesign(s.purseSign);
        u->setPursetimestamp(s.purseTimestamp);
    }

    // How many analytics lines with that key reached the stand-in.
    size_t recordedCount(const std::string& key) {
        settle();
        size_t n = 0;
        for (const auto& r : requests("/app/collect"))
            if (r.body.find("\t" + key + "\t") != std::string::npos) ++n;
        return n;
    }

    // Whether the view draws something that can be told from its row behind it.
    static bool standsOut(const ui::ViewPtr& view) {
        auto row = view->superview();
        auto image = row ? ui::snapshotImage(row, 1) : nullptr;
        if (!image) return false;
        const gfx::Color behind = row->backgroundColor().value_or(gfx::Color::whiteColor());
        const ui::Rect f = view->frame();
        for (int y = static_cast<int>(f.y()); y < static_cast<int>(f.maxY()); ++y)
            for (int x = static_cast<int>(f.x()); x < static_cast<int>(f.maxX()); ++x)
                if (!image->pixelAt(x, y).near(behind, 0.1)) return true;
        return false;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMBaseViewController> root;
    // The window's navigation stack (root's, until showRoot replaces it).
    std::shared_ptr<QVMNavigationController> stack;
};
