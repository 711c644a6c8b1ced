#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Settings.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/base/QVMBaseViewController.h"
#include "tests/core/network/ClientFixture.h"

// Account screens against the stand-in: a shown window whose root screen
// presents them in a navigation controller, on the virtual clock.
class AccountScreenTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        auto s = fnd::Settings::shared();
        s->setString(QVMConfig::kStaticBaseKey, service().staticBase());
        s->setString(QVMConfig::kPushBaseKey, service().pushBase());
        s->setString(QVMConfig::kCaptchaBaseKey, service().captchaBase());
        s->set(QVMUser::kGestureIterationsSetting, 1000);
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
        ClientTest::TearDown();
    }

    // Presents the screen in its own navigation controller and lets the transition end.
    std::shared_ptr<ui::NavigationController> present(const ui::ViewControllerPtr& screen) {
        auto nav = QVMNavigationController::create(screen);
        root->presentViewController(nav, false);
        runFor(1);
        return nav;
    }

    // Runs until no request or image load is in flight and nothing is due now.
    void settle() {
        auto busy = [] {
            return net::HTTPClient::shared()->operationCount() > 0 ||
                   QVMNetworkClient::sharedClient()->operationQueue()->operationCount() > 0 ||
                   net::ImageLoader::shared()->operationCount() > 0;
        };
        for (int i = 0; i < 20; ++i) {
            runUntilIdle();
            if (!busy()) {
                runUntilIdle();
                if (!busy()) return;
            }
            waitFor([&] { return !busy(); });
        }
    }

    // The transient messages on a navigation controller's view, oldest first.
    static std::vector<std::string> messages(const std::shared_ptr<ui::NavigationController>& nav) {
        std::vector<std::string> out;
        for (auto& hud : ui::ProgressHUD::HUDsForView(nav->view())) out.push_back(hud->labelText());
        return out;
    }

    // Whether an analytics line with that key reached the stand-in.
    bool recorded(const std::string& key) {
        settle();
        for (const auto& r : requests("/app/collect"))
            if (r.body.find("\t" + key + "\t") != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMBaseViewController> root;
};
