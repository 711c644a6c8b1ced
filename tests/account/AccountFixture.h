#pragma once

#include <memory>
#include <string>
#include <vector>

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
        window->setRootViewController(QVMNavigationController::create(root));
        runUntilIdle();
    }

    void TearDown() override {
        settle();
        if (window) window->setRootViewController(nullptr);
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
};
