#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/UIDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/base/QVMBaseViewController.h"
#include "tests/shell/app/AppShellFixture.h"

// Mine pages against the stand-in, without launching the app: a shown
// window whose navigation stack starts at a plain screen.
class MineScreenTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        pages = QVMNavigationController::create(QVMBaseViewController::create());
        window->setRootViewController(pages);
        runUntilIdle();
    }

    void TearDown() override {
        settle();
        if (window) window->setRootViewController(nullptr);
        pages.reset();
        window.reset();
        AppShellTest::TearDown();
    }

    // Pushed on the stack, the transition over.
    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
        pages->pushViewController(screen, false);
        runFor(1);
        return screen;
    }
    template <class Screen>
    std::shared_ptr<Screen> open() {
        return open(std::make_shared<Screen>());
    }
    // A new stack whose root is `screen` (a tab root).
    template <class Screen>
    std::shared_ptr<Screen> openAsRoot(std::shared_ptr<Screen> screen) {
        pages = QVMNavigationController::create(screen);
        window->setRootViewController(pages);
        runFor(1);
        return screen;
    }
    ui::ViewControllerPtr topScreen() const { return pages->topViewController(); }

    // A user's tap on the view, then the transitions it starts.
    void tapView(const ui::ViewPtr& view) {
        EXPECT_TRUE(harness::UIDriver::tap(view));
        runFor(1);
    }

    // The transient messages on the stack's view, oldest first.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (auto& hud : ui::ProgressHUD::HUDsForView(pages->view())) out.push_back(hud->labelText());
        return out;
    }

    // How many analytics lines with the key reached the stand-in.
    size_t recordedCount(const std::string& key) {
        settle();
        size_t n = 0;
        for (const auto& r : requests("/app/collect"))
            if (r.body.find("\t" + key + "\t") != std::string::npos) ++n;
        return n;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> pages;
};
