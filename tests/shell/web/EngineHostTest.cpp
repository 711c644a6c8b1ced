/*
 * Runs the page host on the real web engine, loading pages from the fixture's server. Pages get
 * the injected bridge only on the API origin. A page sends a command by loading command.do with a
 * type, and the host changes its title, back items or flags in response. Tests cover these
 * commands, command 208's question to the page before stepping back in the engine's history,
 * interception of the login page, and the exit (205) and share (211, 212) commands. The helpers
 * evaluate JavaScript in the page and compare results as JSON.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLParts.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebView.h"
#include "shell/share/UMShare.h"
#include "shell/web/QVMJSBridge.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/shell/web/WebHostFixture.h"

using nlohmann::json;

// The page host on the real engine: the stand-in's pages talk to it through
// the bridge the host exposes, and its back rules walk the engine's history.
class EngineHostTest : public WebHostTest {
protected:
    void SetUp() override {
        WebHostTest::SetUp();
    }
    void TearDown() override {
        WebHostTest::TearDown();
    }

    // What the page itself says.
    json inPage(const Host& host, const std::string& script) {
        // Wrapping in JSON.stringify returns any value as JSON text. An empty result is read as
        // null, and parse runs without exceptions, so bad text gives a discarded value instead of
        // throwing.
        const std::string text = host->webView()->stringByEvaluatingJavaScriptFromString("JSON.stringify(" + script + ")");
        return json::parse(text.empty() ? "null" : text, nullptr, false);
    }
    // A link followed by the page itself.
    bool go(const Host& host, const std::string& path) {
        // The path goes inside single quotes unescaped, so it must not contain one. The helper
        // waits until that path has loaded.
        host->webView()->stringByEvaluatingJavaScriptFromString("location.href = '" + path + "';");
        return waitLoaded(host, path);
    }
    void tapBack(const Host& host) {
        // The first left bar item is the back control; sendAction runs it as a tap would.
        auto items = host->navigationItem()->leftBarButtonItems();
        ASSERT_FALSE(items.empty());
        EXPECT_TRUE(items.front()->sendAction());
    }
};

TEST_F(EngineHostTest, ServicePagesGetTheBridgeOthersDoNot) {
    auto host = open(api("/m/demo/index.do"));
    ASSERT_NE(host->webView()->engineView(), nullptr);
    // The page records ready events. Exactly one, with these fields, must arrive, so the test
    // waits for it.
    EXPECT_TRUE(waitFor([&] { return inPage(host, "readyEvents") == json::parse(R"([{"platid":"iOS","ios":1}])"); }))
        << inPage(host, "readyEvents");
    EXPECT_EQ(host->navigationItem()->title(), "禾澜通");

    // Commands reach the host on the main thread.
    ASSERT_TRUE(go(host, "/m/demo/command.do?type=210&arg=%E6%A0%87%E9%A2%98"));
    EXPECT_TRUE(waitFor([&] { return host->navigationItem()->title() == "标题"; }));
    ASSERT_TRUE(go(host, "/m/demo/command.do?type=207"));
    EXPECT_TRUE(waitFor([&] { return host->canBackApp; }));
    ASSERT_TRUE(go(host, "/m/demo/command.do?type=209"));
    EXPECT_TRUE(waitFor([&] { return host->navigationItem()->leftBarButtonItems().empty(); }));
    ASSERT_TRUE(go(host, "/m/demo/next.do"));
    EXPECT_FALSE(host->canBackApp) << "reset by the next page";
    EXPECT_FALSE(host->navigationItem()->leftBarButtonItems().empty()) << "back items again";

    // A page of another origin opens without the bridge.
    auto other = open(foreign("/m/demo/index.do"));
    // The foreign page sees neither the bridge object nor any ready event.
    EXPECT_EQ(inPage(other, "typeof QVMZoqApp"), "undefined");
    EXPECT_EQ(inPage(other, "readyEvents"), json::array());
}

TEST_F(EngineHostTest, Command208AsksThePageBeforeSteppingBackInRealHistory) {
    // With false the page refuses: it records one call and stays on command.do. With true the host
    // steps back to index.do through the engine's history.
    for (const bool answer : {false, true}) {
        auto host = open(api("/m/demo/index.do"));
        const std::string page = std::string("/m/demo/command.do?type=208&ret=") + (answer ? "true" : "false");
        ASSERT_TRUE(go(host, page));
        ASSERT_TRUE(waitFor([&] { return host->is208; })) << page;
        ASSERT_TRUE(host->webView()->canGoBack());
        tapBack(host);
        if (answer) {
            ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do")) << page;
        } else {
            EXPECT_EQ(inPage(host, "calls"), json({"default"})) << page;
            EXPECT_NE(host->webView()->currentURL().find("command.do"), std::string::npos) << page;
        }
        // Pops to the root and pauses, so the next answer starts with a fresh host.
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(EngineHostTest, LoginPageIsInterceptedWithoutAnErrorView) {
    auto host = open(api("/m/demo/index.do"));
    host->webView()->stringByEvaluatingJavaScriptFromString("location.href = '/m/user/login.do';");
    // The login load is replaced by a presented native screen; the page stays on index.do and no
    // error state shows.
    ASSERT_TRUE(waitFor([&] { return host->presentedViewController() != nullptr; }));
    runFor(1);
    EXPECT_NE(host->webView()->currentURL().find("/m/demo/index.do"), std::string::npos);
    EXPECT_FALSE(host->loadingStateView()->superview()) << "no network-error state";
}

TEST_F(EngineHostTest, ExitAndShareCommandsFromRealPages) {
    std::vector<json> exits;
    auto observer = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMJSBridge::kExitToNativeNotification, [&](const fnd::Notification& n) { exits.push_back(n.info()); });
    open(api("/m/demo/index.do"));
    // Type 205 with a JSON arg pops every web page. The exit notification arrives on a later turn:
    // none at first, one after 0.1 s, carrying the arg's target.
    push(api("/m/demo/command.do?type=205&arg=" + net::percentEncode(R"({"target":"fintech"})")));
    ASSERT_TRUE(waitFor([&] { return stack().size() == 1; })) << "every H5 page popped";
    EXPECT_TRUE(exits.empty());
    runFor(0.1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0]["target"], "fintech");

    // 211: the share item calls the page's function through the engine;
    // 212: the outcome reaches the page's other function.
    auto host = open(api("/m/demo/share.do"));
    ASSERT_TRUE(waitFor([&] { return host->navigationItem()->rightBarButtonItem() != nullptr; }));
    // The share item runs the page's handler, and sharedFailed delivers code 1 to the page's
    // result function.
    ASSERT_TRUE(host->navigationItem()->rightBarButtonItem()->sendAction());
    EXPECT_EQ(inPage(host, "shareTaps"), json({"default"}));
    UMShare::sharedUMObject()->sharedFailed();
    EXPECT_TRUE(waitFor([&] { return inPage(host, "shareResults") == json({1}); })) << inPage(host, "shareResults");
}
