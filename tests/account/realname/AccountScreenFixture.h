#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/session/QVMUser.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "tests/shell/app/AppShellFixture.h"

// Account screens on a shown navigation stack, against the stand-in.
class AccountScreenTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // The app's kind of stack (an opaque bar) whose root is `root`, shown.
    template <class Screen>
    std::shared_ptr<Screen> showRoot(std::shared_ptr<Screen> root) {
        nav = QVMNavigationController::create(root);
        window->setRootViewController(nav);
        runFor(1);
        return root;
    }
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen) {
        nav->pushViewController(screen, false);
        runFor(1);
        return screen;
    }
    ui::ViewControllerPtr top() const { return nav ? nav->topViewController() : nullptr; }

    // "newbie" on the stand-in: no phone, not certified.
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

    // The texts of the messages shown on the stack now.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        if (!nav) return out;
        for (const auto& hud : ui::ProgressHUD::HUDsForView(nav->view()))
            if (hud->isShown()) out.push_back(hud->labelText());
        return out;
    }
    // Lets the shown messages go.
    void clearMessages() { runFor(2); }

    // How many analytics lines with that key reached the stand-in.
    size_t recordedCount(const std::string& key) {
        settle();
        size_t n = 0;
        for (const auto& r : requests("/app/collect"))
            if (r.body.find("\t" + key + "\t") != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};
