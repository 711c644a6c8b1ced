#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/WKWebView.h"
#include "tests/platform/web/WebTestSupport.h"

using nlohmann::json;
using namespace web;

namespace {

struct Handler : WKScriptMessageHandler {
    void didReceiveScriptMessage(WKUserContentController&, const WKScriptMessage& message) override {
        messages.push_back({message.name(), message.body()});
        EXPECT_TRUE(message.webView() != nullptr);
    }
    std::vector<std::pair<std::string, json>> messages;
};

struct Navigation : WKNavigationDelegate {
    void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& action,
                                         std::function<void(WKNavigationActionPolicy)> decide) override {
        events.push_back("action " + action.request.url);
        // Answered later, as a delegate that asks first would.
        fnd::MainQueue::after(0.5, [decide, url = action.request.url] {
            decide(url.find("blocked") == std::string::npos ? WKNavigationActionPolicy::Allow
                                                             : WKNavigationActionPolicy::Cancel);
        });
    }
    void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse& r,
                                           std::function<void(WKNavigationResponsePolicy)> decide) override {
        events.push_back("response " + std::to_string(r.response.statusCode));
        decide(r.url().find("/m/user/login.do") != std::string::npos ? WKNavigationResponsePolicy::Cancel
                                                                             : WKNavigationResponsePolicy::Allow);
    }
    void didStartProvisionalNavigation(WKWebView&, const WKNavigation&) override { events.push_back("start"); }
    void didCommitNavigation(WKWebView& v, const WKNavigation&) override { events.push_back("commit " + v.title()); }
    void didFinishNavigation(WKWebView&, const WKNavigation& n) override { events.push_back("finish " + n.url); }
    void didFailProvisionalNavigation(WKWebView&, const WKNavigation&, const fnd::Error& e) override {
        events.push_back("failProvisional " + std::to_string(e.code));
    }
    void didFailNavigation(WKWebView&, const WKNavigation&, const fnd::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

// Answers alert and confirm later (as an alert shown to a user), the prompt at once.
struct Panels : WKUIDelegate {
    void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& m, const WKFrameInfo&,
                                            std::function<void()> done) override {
        shown.push_back("alert " + m);
        fnd::MainQueue::after(0.3, done);
    }
    void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& m, const WKFrameInfo& frame,
                                              std::function<void(bool)> done) override {
        shown.push_back("confirm " + m + " @" + frame.url);
        fnd::MainQueue::after(1.0, [done, m] { done(m == "ok?"); });
    }
    void runJavaScriptTextInputPanelWithPrompt(WKWebView&, const std::string& m, const std::string& d,
                                               const WKFrameInfo&,
                                               std::function<void(std::optional<std::string>)> done) override {
        shown.push_back("prompt " + m);
        if (m == "cancel") done(std::nullopt);
        else done("typed:" + d);
    }
    std::vector<std::string> shown;
};

} // namespace

class WKWebViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        loader = std::make_shared<TableLoader>();
        view = WKWebView::create();
        view->setLoader(loader);
    }
    json evaluate(const std::string& script, std::optional<fnd::Error>* error = nullptr) {
        json result = "unset";
        bool done = false;
        view->evaluateJavaScript(script, [&](const json& r, const std::optional<fnd::Error>& e) {
            result = r;
            if (error) *error = e;
            done = true;
        });
        EXPECT_FALSE(done); // always in a later turn
        runUntilIdle();
        EXPECT_TRUE(done);
        return result;
    }
    void open(const std::string& url) {
        net::HTTPRequest request;
        request.url = url;
        view->loadRequest(request);
    }

    std::shared_ptr<TableLoader> loader;
    std::shared_ptr<WKWebView> view;
};

TEST_F(WKWebViewTest, MessageHandlersAndUserScripts) {
    auto handler = std::make_shared<Handler>();
    auto controller = view->configuration().userContentController;
    EXPECT_TRUE(controller->addScriptMessageHandler(handler, "funId"));
    EXPECT_FALSE(controller->addScriptMessageHandler(handler, "funId"));
    controller->addUserScript({"var marks = ['start:' + typeof pageVar];", WKUserScriptInjectionTime::AtDocumentStart});
    controller->addUserScript({"marks.push('end:' + pageVar);", WKUserScriptInjectionTime::AtDocumentEnd});

    view->loadHTMLString("<script>var pageVar = 'p';"
                         "window.webkit.messageHandlers.funId.postMessage({type: 'share', n: [1, 2]});"
                         "window.webkit.messageHandlers.funId.postMessage('text');</script>",
                         "");
    runUntilIdle();
    ASSERT_EQ(handler->messages.size(), 2u);
    EXPECT_EQ(handler->messages[0].first, "funId");
    EXPECT_EQ(handler->messages[0].second, json({{"type", "share"}, {"n", {1, 2}}}));
    EXPECT_EQ(handler->messages[1].second, "text");
    EXPECT_EQ(evaluate("marks"), json({"start:undefined", "end:p"}));

    // Handlers added or removed later reach the open page at once.
    auto other = std::make_shared<Handler>();
    controller->addScriptMessageHandler(other, "second");
    controller->removeScriptMessageHandlerForName("funId");
    EXPECT_EQ(evaluate("Object.keys(window.webkit.messageHandlers)"), json({"second"}));
    evaluate("window.webkit.messageHandlers.second.postMessage(7)");
    EXPECT_EQ(other->messages.size(), 1u);
    EXPECT_EQ(handler->messages.size(), 2u);

    // A message posted just before its handler goes is dropped.
    evaluate("window.webkit.messageHandlers.second.postMessage(8)");
    view->evaluateJavaScript("window.webkit.messageHandlers.second.postMessage(9)", nullptr);
    runUntilIdle();
    EXPECT_EQ(other->messages.size(), 3u);
}

TEST_F(WKWebViewTest, ScriptPanelsWaitForTheirAnswer) {
    auto panels = std::make_shared<Panels>();
    view->setUIDelegate(panels);
    view->loadHTMLString("<title>t</title>", "https://h.example/agreement");
    runUntilIdle();
    const double start = fnd::Clock::shared().now();
    EXPECT_EQ(evaluate("[alert('hi'), confirm('ok?'), confirm('no?'), prompt('name', 'x'), prompt('cancel')]"),
              json({nullptr, true, false, "typed:x", nullptr}));
    EXPECT_NEAR(fnd::Clock::shared().now() - start, 2.3, 0.11); // the page waited for each answer
    EXPECT_EQ(panels->shown, (std::vector<std::string>{"alert hi", "confirm ok? @https://h.example/agreement",
                                                       "confirm no? @https://h.example/agreement", "prompt name",
                                                       "prompt cancel"}));

    // Without a UI delegate panels answer at once: confirm false, prompt null.
    view->setUIDelegate({});
    EXPECT_EQ(evaluate("[confirm('ok?'), prompt('p')]"), json({false, nullptr}));
}

TEST_F(WKWebViewTest, NavigationPoliciesAndDelegateOrder) {
    auto nav = std::make_shared<Navigation>();
    view->setNavigationDelegate(nav);
    loader->page("https://h.example/m/a.do", "<title>A</title>");
    loader->page("https://h.example/m/user/login.do?x=1", "<title>login</title>");

    open("https://h.example/m/a.do");
    runUntilIdle();
    EXPECT_EQ(nav->take(), std::vector<std::string>{"action https://h.example/m/a.do"});
    runFor(0.5);
    EXPECT_EQ(nav->take(), (std::vector<std::string>{"start", "response 200", "commit A", "finish https://h.example/m/a.do"}));

    open("https://h.example/m/user/login.do?x=1");
    runFor(1.0);
    EXPECT_EQ(nav->take(), (std::vector<std::string>{"action https://h.example/m/user/login.do?x=1", "start",
                                                     "response 200", "failProvisional 102"}));
    open("https://h.example/blocked");
    runFor(1.0);
    EXPECT_EQ(nav->take(), std::vector<std::string>{"action https://h.example/blocked"});
    EXPECT_EQ(loader->urls(), (std::vector<std::string>{"https://h.example/m/a.do", "https://h.example/m/user/login.do?x=1"}));
    EXPECT_EQ(view->URL(), "https://h.example/m/a.do");
    EXPECT_EQ(view->title(), "A");

    loader->fail("https://h.example/m/offline.do", fnd::url_error::kTimedOut);
    open("https://h.example/m/offline.do");
    runFor(1.0);
    EXPECT_EQ(nav->take().back(), "failProvisional -1001");
    EXPECT_FALSE(view->canGoForward());
    EXPECT_FALSE(view->canGoBack());
}

TEST_F(WKWebViewTest, ScriptsOffAndTextThatIsNoURL) {
    WKWebViewConfiguration configuration;
    configuration.preferences.javaScriptEnabled = false;
    view = WKWebView::create(configuration);
    view->setLoader(loader);
    auto nav = std::make_shared<Navigation>();
    view->setNavigationDelegate(nav);
    view->loadHTMLString("<title>协议</title><script>var ran = true;</script>", "");
    runFor(1.0);
    EXPECT_EQ(view->title(), "协议");
    EXPECT_EQ(evaluate("typeof ran"), "undefined");

    // An HTML text given as an address loads nothing and tells nobody.
    nav->take();
    open("<html><body>协议正文</body></html>");
    open("");
    runFor(1.0);
    EXPECT_TRUE(nav->take().empty());
    EXPECT_TRUE(loader->requests.empty());
    EXPECT_EQ(view->title(), "协议");
}

TEST_F(WKWebViewTest, EvaluationResultsAndErrors) {
    view->loadHTMLString("<script>var data = {a: 1};</script>", "");
    runUntilIdle();
    std::optional<fnd::Error> error;
    EXPECT_EQ(evaluate("data", &error), json({{"a", 1}}));
    EXPECT_FALSE(error);
    EXPECT_EQ(evaluate("undefined", &error), nullptr);
    EXPECT_FALSE(error);
    EXPECT_EQ(evaluate("missing.value", &error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kWKErrorDomain);
    EXPECT_EQ(error->code, kWKErrorJavaScriptExceptionOccurred);
    EXPECT_NE(error->userInfo["WKJavaScriptExceptionMessage"].find("ReferenceError"), std::string::npos);
    evaluate("(function () {})", &error);
    EXPECT_EQ(error->code, kWKErrorJavaScriptResultTypeIsUnsupported);
}

TEST_F(WKWebViewTest, ObservedStateChanges) {
    std::map<std::string, std::vector<std::string>> seen;
    std::vector<std::shared_ptr<WKObservation>> tokens;
    for (const char* key : {"loading", "title", "estimatedProgress", "URL"}) {
        tokens.push_back(view->observe(key, [&, key] {
            std::string value = std::string(key) == "loading"   ? std::to_string(view->isLoading())
                                : std::string(key) == "title"   ? view->title()
                                : std::string(key) == "URL"     ? view->URL()
                                                                : std::to_string(view->estimatedProgress());
            seen[key].push_back(value);
        }));
    }
    loader->page("https://h.example/m/p.do", "<title>首页</title><script>document.title = '改';</script>");
    open("https://h.example/m/p.do");
    runUntilIdle();
    EXPECT_EQ(seen["loading"], (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(seen["title"], (std::vector<std::string>{"首页", "改"}));
    EXPECT_EQ(seen["URL"], std::vector<std::string>{"https://h.example/m/p.do"});
    ASSERT_GE(seen["estimatedProgress"].size(), 3u);
    EXPECT_EQ(seen["estimatedProgress"].back(), std::to_string(1.0));

    tokens.clear(); // observations end with their tokens
    seen.clear();
    evaluate("document.title = 'later'");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(view->title(), "later");
}
