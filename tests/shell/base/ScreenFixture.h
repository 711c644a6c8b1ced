/*
 * Provides screen subclasses and a fixture for tests that walk a navigation stack. SetUp shows a
 * key window. showRoot places a navigation controller with a new root screen in it, and push adds
 * screens on top of that stack. Each step runs the loop until idle so the change has taken effect
 * before the test reads it. TearDown detaches the root before dropping nav and window.
 */
#pragma once

#include <memory>

#include "platform/testing/HarvestTest.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/base/QVMBaseViewController.h"

// Screens of three kinds for stack walks; KindASub is a kind of KindA.
class KindA : public QVMBaseViewController {
    FND_CLASS(KindA, QVMBaseViewController)
};
class KindASub : public KindA {
    FND_CLASS(KindASub, KindA)
};
class KindB : public QVMBaseViewController {
    FND_CLASS(KindB, QVMBaseViewController)
};

// A shown window whose root is a navigation stack.
class ScreenTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // Guards against a SetUp that failed before the window was made.
        if (window) window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    // Must come before push(), which uses nav.
    template <class Screen = QVMBaseViewController>
    std::shared_ptr<Screen> showRoot() {
        auto root = std::make_shared<Screen>();
        nav = ui::NavigationController::create(root);
        window->setRootViewController(nav);
        runUntilIdle();
        return root;
    }
    template <class Screen>
    std::shared_ptr<Screen> push() {
        auto screen = std::make_shared<Screen>();
        // Pushed without animation; runUntilIdle below lets the push finish before the screen is
        // returned.
        nav->pushViewController(screen, false);
        runUntilIdle();
        return screen;
    }
    // Lets every transition finish.
    void settle() { runFor(1.0); }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::NavigationController> nav;
};
