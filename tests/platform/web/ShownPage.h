/*
 * Builds a key, visible window whose root controller's view holds an engine page view at (0, 64),
 * sized 375 by 603, that draws the engine view of a separately created classic web view. showPage
 * creates all four objects and dropPage releases them. The page view reaches the engine view only
 * through a weak reference to the web view, so it gets null once the web view is gone and never
 * keeps it alive.
 */
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"

namespace harness {

// A key window whose screen shows a classic web view's engine page where a
// screen under a navigation bar shows its pages.
struct ShownPage {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<web::WebView> web;
    std::shared_ptr<web::EnginePageView> view;

    void showPage() {
        window = ui::Window::create();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        web = web::WebView::create();
        // ASSERT_NE returns from showPage when the engine has no view, leaving view unset and the
        // page not added; the engine's error text says why.
        ASSERT_NE(web->engineView(), nullptr) << web::WebEngine::shared().error();
        std::weak_ptr<web::WebView> weak = web;
        view = web::EnginePageView::create(ui::Rect(0, 64, 375, 603), [weak]() -> web::EngineView* {
            auto w = weak.lock();
            return w ? w->engineView() : nullptr;
        });
        root->view()->addSubview(view);
    }
    void dropPage() {
        root.reset();
        window.reset();
        view.reset();
        web.reset();
    }
};

} // namespace harness
