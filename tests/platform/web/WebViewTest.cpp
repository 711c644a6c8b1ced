/*
 * Drives the classic web view with the table loader instead of a network. Each test registers
 * pages, opens them through open, which loads and runs the loop until idle, and compares the
 * delegate's text record. The recorder refuses login pages and, for a redirect-me request, starts
 * a load of another page from inside its decision. Tests cover script order and request headers,
 * refusals, HTTP versus transport errors, history, HTML strings with cancelled loads, and a bridge
 * object added after the page finishes.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewProgress.h"
#include "tests/platform/web/WebTestSupport.h"

using nlohmann::json;
using web::NavigationType;
using web::WebView;

namespace {

// Records the delegate calls as text: "should <type> <url>", "start", "finish <title>", "fail <domain> <code>".
class RecordingDelegate : public web::WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView& view, const net::HTTPRequest& request, NavigationType type) override {
        events.push_back("should " + std::to_string(static_cast<int>(type)) + " " + request.url);
        // Starting a new load inside the decision and refusing this one lets the refused load be
        // superseded rather than failed.
        if (request.url.find("redirect-me") != std::string::npos) {
            // Loads another page instead, from inside the decision.
            net::HTTPRequest instead;
            instead.url = "https://h.example/m/a.do";
            view.loadRequest(instead);
            return false;
        }
        // Any URL containing /m/user/login.do is refused, which the tests expect to be reported as
        // a failure with code 102.
        return request.url.find("/m/user/login.do") == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView& view) override {
        // The title is read by evaluating script, so each finish also shows the page's script
        // context is in place.
        events.push_back("finish " + view.stringByEvaluatingJavaScriptFromString("document.title"));
    }
    void didFailLoadWithError(WebView&, const fnd::Error& error) override {
        events.push_back("fail " + error.domain + " " + std::to_string(error.code));
    }
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

// Navigation types as numbers, the form they take in the recorded "should" lines.
const int kOther = static_cast<int>(NavigationType::Other);
const int kBackForward = static_cast<int>(NavigationType::BackForward);
const int kReload = static_cast<int>(NavigationType::Reload);

} // namespace

class WebViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        loader = std::make_shared<TableLoader>();
        view = WebView::create();
        view->setLoader(loader);
        delegate = std::make_shared<RecordingDelegate>();
        view->setDelegate(delegate);
    }
    void open(const std::string& url, const std::vector<std::pair<std::string, std::string>>& headers = {}) {
        net::HTTPRequest request;
        request.url = url;
        for (const auto& [k, v] : headers) request.headers.set(k, v);
        view->loadRequest(request);
        runUntilIdle();
    }

    std::shared_ptr<TableLoader> loader;
    std::shared_ptr<WebView> view;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(WebViewTest, LoadRunsScriptsInOrderAndReportsInOrder) {
    // This value is expected both in request headers and in navigator.userAgent.
    web::setUserAgent("Mozilla/5.0 (iPhone) QVMZoqApp");
    loader->page("https://h.example/m/fund/buy.do", R"(<html><head><title>购买</title>
<script>var order = ['inline1:' + document.readyState];
document.addEventListener('DOMContentLoaded', function () { order.push('ready'); });
window.addEventListener('load', function () { order.push('load:' + document.readyState); });</script>
<script src="js/lib.js"></script>
<script src="/missing.js"></script>
<script>order.push('inline2:' + typeof lib); setTimeout(function () { order.push('timer'); }, 1000);</script>
</head></html>)");
    // The page's relative js/lib.js resolves against /m/fund/, giving this address.
    loader->page("https://h.example/m/fund/js/lib.js", "var lib = {}; order.push('lib');");

    auto tracker = web::WebViewProgress::create();
    tracker->attach(*view);
    tracker->setWebViewProxyDelegate(delegate);
    std::vector<float> progress;
    tracker->setProgressBlock([&](float p) { progress.push_back(p); });

    open("https://h.example/m/fund/buy.do", {{"uid", "42"}, {"abc", "k"}});
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"should " + std::to_string(kOther) +
                                                              " https://h.example/m/fund/buy.do",
                                                          "start", "finish 购买"}));
    // The external script runs before the next inline one, DOMContentLoaded fires before load, and
    // the missing script's 404 does not stop the page.
    EXPECT_EQ(view->javaScriptContext()->evaluate("order").value.toJSON(),
              json({"inline1:loading", "lib", "inline2:object", "ready", "load:complete"}));
    // The timer's one-second delay only elapses when the loop is advanced by a second.
    runFor(1.0);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("order[order.length - 1]"), "timer");

    // /missing.js is absolute, so it resolves to the host root.
    ASSERT_EQ(loader->urls(), (std::vector<std::string>{"https://h.example/m/fund/buy.do",
                                                        "https://h.example/m/fund/js/lib.js",
                                                        "https://h.example/missing.js"}));
    const auto& page = loader->requests[0];
    EXPECT_EQ(page.headers.value("uid"), "42");
    EXPECT_EQ(page.headers.value("abc"), "k");
    EXPECT_EQ(page.headers.value("User-Agent"), "Mozilla/5.0 (iPhone) QVMZoqApp");
    EXPECT_TRUE(page.handleCookies);
    EXPECT_EQ(loader->requests[1].headers.value("User-Agent"), "Mozilla/5.0 (iPhone) QVMZoqApp");
    EXPECT_EQ(view->javaScriptContext()->evaluate("navigator.userAgent").value.toString(),
              "Mozilla/5.0 (iPhone) QVMZoqApp");
    // The value is the "UserAgent" registration of the user defaults, which the host may set itself.
    fnd::UserDefaults::standardUserDefaults()->registerDefaults({{"UserAgent", "Other/2.0"}});
    EXPECT_EQ(web::userAgent(), "Other/2.0");

    EXPECT_EQ(view->currentURL(), "https://h.example/m/fund/buy.do");
    EXPECT_EQ(view->request().headers.value("uid"), "42");
    ASSERT_FALSE(progress.empty());
    // Each progress value must be strictly greater than the one before.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, RefusedLoadsFailWith102AndFetchNothing) {
    loader->page("https://h.example/m/a.do", "<title>A</title><script>function go(u) { location.href = u; }</script>");
    open("https://h.example/m/a.do");
    delegate->take();

    // Refused before any start: only the decision and the 102 failure are recorded.
    open("https://h.example/m/user/login.do?next=%2Fm%2Fa.do");
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"should " + std::to_string(kOther) +
                                            " https://h.example/m/user/login.do?next=%2Fm%2Fa.do",
                                        "fail WebKitErrorDomain 102"}));

    // A page's own navigation asks the delegate too; relative to the page.
    view->stringByEvaluatingJavaScriptFromString("go('/m/user/login.do')");
    runUntilIdle();
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"should " + std::to_string(kOther) + " https://h.example/m/user/login.do",
                                        "fail WebKitErrorDomain 102"}));
    // Neither refused load reached the loader; only the first page was fetched.
    EXPECT_EQ(loader->urls(), std::vector<std::string>{"https://h.example/m/a.do"});
    EXPECT_EQ(view->currentURL(), "https://h.example/m/a.do");

    // A decision that starts another load: the refused one is simply superseded.
    open("https://h.example/redirect-me");
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"should " + std::to_string(kOther) + " https://h.example/redirect-me",
                                                          "should " + std::to_string(kOther) + " https://h.example/m/a.do",
                                                          "start", "finish A"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "A");
}

TEST_F(WebViewTest, HttpErrorPagesFinishTransportFailuresFail) {
    loader->page("https://h.example/m/down.do", "<title>服务器错误</title>", 500);
    loader->fail("https://h.example/m/offline.do", fnd::url_error::kCannotConnectToHost);

    // A 500 reply still finishes, with its error page's title.
    open("https://h.example/m/down.do");
    EXPECT_EQ(delegate->take().back(), "finish 服务器错误");
    open("https://h.example/m/offline.do");
    EXPECT_EQ(delegate->take().back(), "fail NSURLErrorDomain -1004");
    // The failed load leaves the previous page's URL in place.
    EXPECT_EQ(view->currentURL(), "https://h.example/m/down.do");
    EXPECT_FALSE(view->isLoading());
}

TEST_F(WebViewTest, HistoryBackForwardAndReload) {
    loader->page("https://h.example/m/1.do", "<title>one</title><script>var n = 1;</script>");
    loader->page("https://h.example/m/2.do", "<title>two</title>");
    EXPECT_FALSE(view->canGoBack());
    open("https://h.example/m/1.do", {{"uid", "42"}});
    auto first = view->javaScriptContext();
    open("https://h.example/m/2.do");
    // Each page gets a script context of its own.
    EXPECT_NE(view->javaScriptContext(), first);
    EXPECT_TRUE(view->canGoBack());
    delegate->take();

    view->goBack();
    runUntilIdle();
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"should " + std::to_string(kBackForward) + " https://h.example/m/1.do", "start",
                                        "finish one"}));
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    EXPECT_EQ(loader->requests.back().headers.value("uid"), "42"); // the entry keeps its request

    view->reload();
    runUntilIdle();
    // A reload is decided with the reload type, and the forward entry survives it.
    EXPECT_EQ(delegate->take().front(), "should " + std::to_string(kReload) + " https://h.example/m/1.do");
    EXPECT_TRUE(view->canGoForward());

    view->goForward();
    runUntilIdle();
    EXPECT_EQ(view->currentURL(), "https://h.example/m/2.do");
    // A new page drops the forward entries.
    open("https://h.example/m/1.do");
    view->goBack();
    runUntilIdle();
    EXPECT_EQ(view->currentURL(), "https://h.example/m/2.do");
    view->goBack();
    runUntilIdle();
    EXPECT_EQ(view->currentURL(), "https://h.example/m/1.do");
    EXPECT_FALSE(view->canGoBack());
}

TEST_F(WebViewTest, HTMLStringsAndInterruptedLoads) {
    loader->page("https://h.example/static/a.js", "var fromBase = 'yes';");
    // The HTML itself is not fetched; its relative script resolves against the base URL.
    view->loadHTMLString("<title>协议</title><script src='static/a.js'></script>", "https://h.example/");
    runUntilIdle();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"should " + std::to_string(kOther) + " https://h.example/",
                                                          "start", "finish 协议"}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("fromBase"), "yes");
    EXPECT_EQ(loader->urls(), std::vector<std::string>{"https://h.example/static/a.js"});

    // An empty base URL leaves the page at about:blank.
    view->loadHTMLString("<title>blank</title>", "");
    runUntilIdle();
    EXPECT_EQ(view->currentURL(), "about:blank");

    // A load that started and is replaced fails as cancelled; the new one goes on.
    loader->page("https://h.example/slow.do", "<title>slow</title>");
    loader->page("https://h.example/fast.do", "<title>fast</title>");
    delegate->take();
    net::HTTPRequest slow;
    slow.url = "https://h.example/slow.do";
    loader->holdReplies = true;
    view->loadRequest(slow);
    runUntilIdle(); // decided and started; the reply waits
    net::HTTPRequest fast;
    fast.url = "https://h.example/fast.do";
    view->loadRequest(fast);
    runUntilIdle();
    loader->release();
    runUntilIdle();
    // The slow load started, then failed with -999 when replaced; its held reply, released later,
    // is dropped by the cancel flag.
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"should " + std::to_string(kOther) + " " + slow.url, "start",
                                                          "fail NSURLErrorDomain -999",
                                                          "should " + std::to_string(kOther) + " " + fast.url, "start",
                                                          "finish fast"}));
}

TEST_F(WebViewTest, BridgeObjectRegisteredAfterFinishIsCalledByThePage) {
    // The page calls the bridge only when the ready event fires, not while it loads.
    loader->page("https://h.example/m/share.do",
                 "<title>s</title><script>document.addEventListener('WebViewJavascriptBridgeReady', function (e) {"
                 "  QVMZoqApp.jsCallNative(210, '新标题', function (r) { window.answer = r; });"
                 "});</script>");
    std::vector<json> calls;
    web::ScriptValue callback;
    struct Host : RecordingDelegate {
        std::function<void(WebView&)> finished;
        void webViewDidFinishLoad(WebView& v) override { finished(v); }
    };
    auto host = std::make_shared<Host>();
    // After the finish the host adds the bridge functions and then dispatches the ready event, so
    // the page's handler finds them.
    host->finished = [&](WebView& v) {
        auto ctx = v.javaScriptContext();
        // Keeps the numeric code and text, and holds on to the page's callback for the test to
        // call.
        ctx->addFunction("QVMZoqApp", "jsCallNative", [&](web::ScriptCall& call) -> json {
            calls.push_back({call.arg(0).toInt32(), call.string(1)});
            callback = call.arg(2);
            return nullptr;
        });
        ctx->addFunction("QVMZoqApp", "ios", [](web::ScriptCall&) -> json { return 1; });
        v.stringByEvaluatingJavaScriptFromString(
            "window.WebViewJavascriptBridge = { platid : 'iOS' };     var readyEvent = document.createEvent('Events');"
            "     readyEvent.initEvent('WebViewJavascriptBridgeReady');     readyEvent.bridge = WebViewJavascriptBridge;"
            "     document.dispatchEvent(readyEvent);     ");
    };
    view->setDelegate(host);
    open("https://h.example/m/share.do");
    EXPECT_EQ(calls, (std::vector<json>{{210, "新标题"}}));
    ASSERT_TRUE(callback.isFunction());
    // Calling the kept callback with 0 sets window.answer to 0.
    callback.callWithJSON(json::array({0}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("answer + ':' + QVMZoqApp.ios()"), "0:1");
}
