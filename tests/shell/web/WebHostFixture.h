#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Settings.h"
#include "platform/testing/PageSettle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "platform/web/EngineView.h"
#include "platform/web/ScriptContext.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/core/network/ClientFixture.h"
#include "tests/platform/web/PageProcesses.h"

// Page hosts on a navigation stack in the key window, loading the stand-in's
// H5 pages in the web engine over loopback; the API base is the stand-in.
class WebHostTest : public ClientTest {
protected:
    using Host = std::shared_ptr<QVMBaseWebViewController>;

    void SetUp() override {
        ClientTest::SetUp();
        // The fixture's own looks into a page wait as long as a busy machine
        // needs: a page that missed the short wait counts as not answering.
        patience.emplace(std::chrono::steady_clock::now() + std::chrono::minutes(10));
        window = ui::Window::create();
        root = QVMBaseViewController::create();
        nav = ui::NavigationController::create(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        runUntilIdle();
    }

    void TearDown() override {
        nav.reset();
        root.reset();
        window.reset();
        patience.reset();
        ClientTest::TearDown();
    }

    std::string api(const std::string& path) const { return service_->apiBase() + path; }
    // The same server under another host name.
    std::string foreign(const std::string& path) const {
        return "https://localhost:" + std::to_string(service_->port()) + path;
    }

    Host push(const std::string& address, long fromVC = 0) {
        auto host = QVMBaseWebViewController::initWithString(address);
        host->fromVC = fromVC;
        host->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(host, false);
        return host;
    }

    // Opens the page and waits until it has finished loading.
    Host open(const std::string& address, long fromVC = 0) {
        auto host = push(address, fromVC);
        EXPECT_TRUE(waitLoaded(host, address)) << address;
        return host;
    }

    // Until the host has handled the finished load of a page whose address
    // contains `part`; then what the page called and queued has run.
    bool waitLoaded(const Host& host, const std::string& part) {
        bool ok = waitFor([&] {
            auto web = host->webView();
            return !web->isLoading() && host->context() && host->context() == web->javaScriptContext() &&
                   web->currentURL().find(part) != std::string::npos;
        });
        if (!ok) ADD_FAILURE() << "not loaded: " << loadState(host, part);
        // The bridge went to the page without a wait: what the page called
        // on the bridge's ready event comes before its next answer.
        if (ok) pageCaughtUp(host);
        runUntilIdle();
        return ok;
    }

    // What a page that did not load shows of itself.
    std::string loadState(const Host& host, const std::string& part) {
        auto web = host->webView();
        auto* engine = web->engineView();
        std::string out = "loading " + std::to_string(web->isLoading()) + ", at " + web->currentURL() +
                          ", context " + (host->context() ? host->context() == web->javaScriptContext() ? "this page's"
                                                                                                        : "another's"
                                                          : "none");
        if (engine) out += ", answering " + std::to_string(engine->answering()) + "; " + engine->loadState();
        if (host->loadingStateView()->superview())
            out += "; shows state " + std::to_string(host->loadingStateView()->loadingState());
        out += ", " + std::to_string(harness::pageProcesses().size()) + " page processes";
        std::string path = part.substr(0, part.find('?'));
        if (const auto scheme = path.find("://"); scheme != std::string::npos)
            path = path.substr(std::min(path.find('/', scheme + 3), path.size()));
        out += "; " + path + " asked of the service " + std::to_string(requests(path).size()) + " times";
        return out;
    }

    // One answer of the page, which comes after anything it sent before
    // (bridge calls made from a callback the host called): then that has run.
    void pageCaughtUp(const Host& host) {
        if (auto* engine = host->webView()->engineView()) engine->evaluateNow("0");
        runUntilIdle();
    }

    // Runs a script in the host's current page (in the engine); its value as JSON.
    nlohmann::json eval(const Host& host, const std::string& script) {
        auto* engine = host->webView()->engineView();
        if (!engine) {
            ADD_FAILURE() << "no engine: " << script;
            return nullptr;
        }
        const auto result = engine->evaluateNow("JSON.stringify(eval(" + nlohmann::json(script).dump() + "))");
        EXPECT_FALSE(result.exception) << script << ": " << result.exception.value_or("");
        return result.text.empty() ? nlohmann::json() : nlohmann::json::parse(result.text, nullptr, false);
    }

    // Taps the back item of a page that asks its back callback (208) and
    // waits until `mark` (a script of the test page's) is true.
    bool tapBackAskingThePage(const Host& host, const std::string& mark) {
        if (!waitFor([&] { return host->is208; })) return false;
        auto items = host->navigationItem()->leftBarButtonItems();
        if (items.empty() || !items.front()->sendAction()) return false;
        return waitFor([&] { return eval(host, mark) == true; });
    }

    // Follows a link from the page on screen and waits for the new page.
    bool follow(const Host& host, const std::string& path) {
        eval(host, "location.href = '" + path + "';");
        return waitLoaded(host, path);
    }

    std::vector<ui::ViewControllerPtr> stack() const { return nav->viewControllers(); }

    std::optional<harness::PageDeadline> patience;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMBaseViewController> root;
    std::shared_ptr<ui::NavigationController> nav;
};
