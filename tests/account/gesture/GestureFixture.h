#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/gesture/HVWLockView.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/app/QVMNavigationController.h"
#include "shell/base/QVMBaseViewController.h"

// The screen the gesture screens are opened from (the account-safety page).
class SafetyPage : public QVMBaseViewController {
    FND_CLASS(SafetyPage, QVMBaseViewController)
};

// A logged-in user on a shown window whose root is a navigation stack.
class GestureTest : public harness::HarvestTest {
protected:
    static constexpr const char* kPattern = "01258";

    void SetUp() override {
        HarvestTest::SetUp();
        fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 1000);
        user()->setUserId("10086");
        showPage();
    }
    void showPage() {
        window = ui::Window::create();
        window->makeKeyAndVisible();
        page = std::make_shared<SafetyPage>();
        nav = QVMNavigationController::create(page);
        window->setRootViewController(nav);
        runUntilIdle();
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        page.reset();
        nav.reset();
        window.reset();
        HarvestTest::TearDown();
    }

    static std::shared_ptr<QVMUser> user() { return QVMUser::sharedUser(); }
    static std::shared_ptr<fnd::UserDefaults> prefs() { return fnd::UserDefaults::standardUserDefaults(); }

    // A new process on the same sandbox, showing the page again.
    void relaunch() {
        window->setRootViewController(nullptr);
        fnd::Registry::shared().reset();
        prefs()->reload();
        showPage();
    }

    // Lets the transitions finish (pushes, cross-fades, presentations).
    void settle() { runFor(1.0); }

    // One finger over the front-most pad, as a user draws.
    static void draw(const std::string& path) {
        std::vector<int> nodes;
        for (char c : path) nodes.push_back(c - '0');
        ASSERT_TRUE(harness::UIDriver::drawPattern(nodes)) << path;
    }
    // A finger down and up between the nodes of the front-most pad.
    static void liftOffOnNoNode() {
        auto nodes = harness::UIDriver::gesturePadNodes();
        ASSERT_EQ(nodes.size(), 9u);
        ui::TouchSequence seq(ui::Window::keyWindow());
        ASSERT_TRUE(seq.begin({(nodes[0].x + nodes[1].x) / 2, nodes[0].y}));
        seq.end();
    }
    static bool shows(const std::string& text) { return harness::UIDriver::findByText(text) != nullptr; }
    static std::string alertTitle() {
        auto alert = harness::UIDriver::visibleAlert();
        return alert ? alert->title() : "";
    }

    static std::string fileText(const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Neither the keychain nor the preferences hold a pattern as text.
    static void expectNoPatternStored(const std::string& pattern) {
        const std::string quoted = "\"" + pattern + "\"";
        EXPECT_EQ(fileText(dev::Keychain::path()).find(quoted), std::string::npos);
        EXPECT_EQ(fileText(prefs()->path()).find(quoted), std::string::npos);
    }

    // Counts the posts of a notification.
    struct Counter {
        int count = 0;
        fnd::ObserverToken token;
    };
    static std::shared_ptr<Counter> observe(const std::string& name) {
        auto c = std::make_shared<Counter>();
        std::weak_ptr<Counter> weak = c;
        c->token = fnd::NotificationCenter::defaultCenter()->addObserver(name, [weak](const fnd::Notification&) {
            if (auto counter = weak.lock()) ++counter->count;
        });
        return c;
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<SafetyPage> page;
    std::shared_ptr<QVMNavigationController> nav;
};
