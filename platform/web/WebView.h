#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/WebTypes.h"

namespace fnd {
class Timer;
}

namespace web {

class EngineView;
class WebView;

// The classic web view's delegate; every method is optional.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before every load; false refuses it, which fails the load with
    // WebKitErrorDomain 102.
    virtual bool shouldStartLoadWithRequest(WebView&, const net::HTTPRequest&, NavigationType) { return true; }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const fnd::Error&) {}
};

// The classic (UIWebView-like) web view on the real engine (WebEngine): loads
// pages, keeps the engine's history, reports to its delegate on the main
// thread. A page that answers with an HTTP error status still finishes; a
// transport failure fails, and so does every load where the engine cannot
// run. Script panels (alert, confirm, prompt) have no delegate here: they
// are logged, confirm answers false and prompt null. A "tel:" load that the
// delegate allows is handed to the application's openURL and fails with 102.
class WebView : public std::enable_shared_from_this<WebView> {
public:
    static std::shared_ptr<WebView> create();
    ~WebView();

    // Null where the engine cannot run (no display).
    EngineView* engineView() const { return engine_.get(); }

    // Held weakly, as the platform's unretained delegate.
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const net::HTTPRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();
    bool isLoading() const;

    // The result as text; "" when the script throws or gives undefined/null.
    // "document.title" is answered from what the view knows, without asking
    // the page; any other script waits for the page (a bounded real-time wait).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // The current page's script context (the platform's key path
    // "documentView.webView.mainFrame.javaScriptContext"); a new one per page.
    // A stand-in context of this process for the page: objects the host puts
    // there and exposes (exposeScriptObject) are what the page's calls reach;
    // functions the page hands over arrive as functions that call them in
    // the page, never waiting for the answer.
    std::shared_ptr<ScriptContext> javaScriptContext() const;
    // Calls `function` (one the page handed over, or any other function of
    // this process) with `args` (a JSON array); the completion, on a later
    // turn, gets what it returned, an error when it threw, belongs to a
    // document since left or gave no answer within `timeout` seconds of the
    // app's clock, or none when the page's process went away first.
    using PageAnswer = std::function<void(const std::optional<ScriptResult>&)>;
    void callPageFunction(const ScriptValue& function, const nlohmann::json& args, double timeout,
                          PageAnswer completion);
    // Makes the object `name` of javaScriptContext() reachable from the page's
    // main frame while its document is of `pageURL`'s origin (a frame of that
    // origin reaches it as the page's): `methods` forward their calls,
    // `constants` answer at once; then `readyScript` runs in the main frame.
    // `ready` runs on a later turn once it did (or could not), with
    // "document.title" then answering the title the page has after it; never
    // once another document came.
    void exposeScriptObject(const std::string& name, const std::vector<std::string>& methods,
                            const nlohmann::json& constants, const std::string& pageURL,
                            const std::string& readyScript, std::function<void()> ready = {});

    // The current page's request and address.
    const net::HTTPRequest& request() const;
    const std::string& currentURL() const;
    const std::string& title() const;

    // Estimated progress of the current load, 0…1, reported on every change.
    double estimatedProgress() const;
    void setProgressHandler(std::function<void(double)> handler) { progressHandler_ = std::move(handler); }
    // Whether the view shows the current page's pixels yet: a new document
    // shows once it drew (the one before stays until then). The handler
    // hears each document's first pixels; a finish is reported only after
    // them (or when the page cannot draw).
    bool drawn() const;
    void setDrawnHandler(std::function<void()> handler) { drawnHandler_ = std::move(handler); }

private:
    WebView() = default;
    void attachEngine();
    // Where the engine cannot run, a load fails at once (on the next turn).
    void failWithoutEngine(const std::string& url);
    void reportProgress(double progress);
    void receiveScriptCall(const std::string& json);
    // Every engine event reaches the delegate through here, in order; a
    // finish waits for the page's title (not from a page that does not
    // answer), and any event after it first lets it go.
    enum class Event { Start, Finish, Fail };
    // `document`: the engine's document (EngineView::document()) a finish is for.
    void deliver(Event event, const fnd::Error& error = {}, uint64_t document = 0);
    void releaseFinish(const std::optional<std::string>& title);
    // The held finish's question for its document's title.
    void askFinishTitle();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::unique_ptr<EngineView> engine_;
    // The engine's state as last reported.
    std::string engineURL_;
    // The page's title: the engine's title property when it changes, the
    // page's own answer when a load finishes.
    std::string engineTitle_;
    std::string engineSeenTitle_;
    // A finish held for the page's title, and the bound on that wait.
    bool finishHeld_ = false;
    // Engine events queued for the delegate and not handed on yet.
    int undelivered_ = 0;
    uint64_t finishQuestion_ = 0;
    // The document of the held finish, and whether it waits for its pixels.
    uint64_t finishDocument_ = 0;
    bool finishAwaitsDraw_ = false;
    std::shared_ptr<fnd::Timer> titleBound_;
    std::shared_ptr<ScriptContext> engineContext_;
    // The engine's document that context is for.
    uint64_t contextDocument_ = 0;
    // What the host exposed to the current document: a page's call reaches
    // only these (object, method) pairs, never the context's other globals.
    std::set<std::pair<std::string, std::string>> exposedMethods_;
    // The current document's origin and key, as its expose got them.
    std::string pageOrigin_;
    std::string pageKey_;
    std::function<void(double)> progressHandler_;
    std::function<void()> drawnHandler_;
    double reportedProgress_ = 0;
};

} // namespace web
