#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/WKUserContentController.h"
#include "platform/web/WebPage.h"

namespace web {

class ResourceLoader;
class ScriptContext;
class WKWebView;

inline constexpr const char* kWKErrorDomain = "WKErrorDomain";
inline constexpr long kWKErrorJavaScriptExceptionOccurred = 4;
inline constexpr long kWKErrorJavaScriptResultTypeIsUnsupported = 5;

struct WKPreferences {
    double minimumFontSize = 0;
    bool javaScriptEnabled = true; // off: pages' own scripts do not run
    bool javaScriptCanOpenWindowsAutomatically = false;
};

struct WKWebViewConfiguration {
    std::shared_ptr<WKUserContentController> userContentController = WKUserContentController::create();
    WKPreferences preferences;
};

struct WKFrameInfo {
    bool mainFrame = true;
    std::string url;
};

struct WKNavigation {
    uint64_t identifier = 0;
    std::string url;
};

struct WKNavigationAction {
    net::HTTPRequest request;
    NavigationType navigationType = NavigationType::Other;
    WKFrameInfo targetFrame;
};

struct WKNavigationResponse {
    net::HTTPResponse response;
    bool forMainFrame = true;
    // Where the response came from (after redirects).
    std::string url() const { return response.finalURL.empty() ? response.url : response.finalURL; }
};

enum class WKNavigationActionPolicy { Cancel, Allow };
enum class WKNavigationResponsePolicy { Cancel, Allow };

// Every method is optional; the defaults allow.
class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction&,
                                                 std::function<void(WKNavigationActionPolicy)> decisionHandler) {
        decisionHandler(WKNavigationActionPolicy::Allow);
    }
    // A cancel here fails the navigation provisionally with WebKitErrorDomain 102.
    virtual void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse&,
                                                   std::function<void(WKNavigationResponsePolicy)> decisionHandler) {
        decisionHandler(WKNavigationResponsePolicy::Allow);
    }
    virtual void didStartProvisionalNavigation(WKWebView&, const WKNavigation&) {}
    virtual void didReceiveServerRedirectForProvisionalNavigation(WKWebView&, const WKNavigation&) {}
    virtual void didCommitNavigation(WKWebView&, const WKNavigation&) {}
    virtual void didFinishNavigation(WKWebView&, const WKNavigation&) {}
    virtual void didFailProvisionalNavigation(WKWebView&, const WKNavigation&, const fnd::Error&) {}
    virtual void didFailNavigation(WKWebView&, const WKNavigation&, const fnd::Error&) {}
};

// Script panels. The page waits (the main loop keeps running, as under a modal
// panel) until the completion is called; the defaults answer at once as the
// platform does without a UI delegate: confirm false, prompt null.
class WKUIDelegate {
public:
    virtual ~WKUIDelegate() = default;
    virtual void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string&, const WKFrameInfo&,
                                                    std::function<void()> completionHandler) {
        completionHandler();
    }
    virtual void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string&, const WKFrameInfo&,
                                                      std::function<void(bool)> completionHandler) {
        completionHandler(false);
    }
    virtual void runJavaScriptTextInputPanelWithPrompt(
        WKWebView&, const std::string&, const std::string&, const WKFrameInfo&,
        std::function<void(std::optional<std::string>)> completionHandler) {
        completionHandler(std::nullopt);
    }
};

// Ends its observation when destroyed.
class WKObservation {
public:
    WKObservation(std::weak_ptr<WKWebView> view, uint64_t id) : view_(std::move(view)), id_(id) {}
    ~WKObservation();
    WKObservation(const WKObservation&) = delete;
    WKObservation& operator=(const WKObservation&) = delete;

private:
    std::weak_ptr<WKWebView> view_;
    uint64_t id_;
};

// The WebKit-like web view, headless: the same page engine as the classic
// view, with script message handlers, user scripts, navigation and UI
// delegates, asynchronous evaluation and observable state.
class WKWebView : public std::enable_shared_from_this<WKWebView> {
public:
    using EvaluationCompletion = std::function<void(const nlohmann::json& result, const std::optional<fnd::Error>&)>;

    static std::shared_ptr<WKWebView> create(WKWebViewConfiguration configuration = {});
    ~WKWebView();

    const WKWebViewConfiguration& configuration() const { return configuration_; }
    // Both held weakly.
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> d) { navigationDelegate_ = std::move(d); }
    void setUIDelegate(std::weak_ptr<WKUIDelegate> d) { uiDelegate_ = std::move(d); }

    void loadRequest(const net::HTTPRequest& request) { page_->load(request, NavigationType::Other); }
    void loadHTMLString(const std::string& html, const std::string& baseURL) { page_->loadHTMLString(html, baseURL); }
    void stopLoading() { page_->stopLoading(); }
    void reload() { page_->reload(); }
    bool canGoBack() const { return page_->canGoBack(); }
    bool canGoForward() const { return page_->canGoForward(); }
    void goBack() { page_->goBack(); }
    void goForward() { page_->goForward(); }

    // Observable ("loading", "title", "estimatedProgress", "URL").
    bool isLoading() const { return page_->isLoading(); }
    const std::string& title() const { return page_->title(); }
    double estimatedProgress() const { return page_->estimatedProgress(); }
    const std::string& URL() const { return page_->url(); }
    // The handler runs after each change of keyPath, on the main queue.
    [[nodiscard]] std::shared_ptr<WKObservation> observe(const std::string& keyPath, std::function<void()> handler);

    // Runs in a later turn; the completion gets the result as JSON (undefined
    // gives null) or an error in kWKErrorDomain.
    void evaluateJavaScript(const std::string& script, EvaluationCompletion completion);

    std::shared_ptr<ScriptContext> javaScriptContext() const { return page_->context(); }
    void setLoader(std::shared_ptr<ResourceLoader> loader) { page_->setLoader(std::move(loader)); }

private:
    friend class WKObservation;
    struct Observer {
        uint64_t id;
        std::string keyPath;
        std::function<void()> handler;
    };
    struct Snapshot {
        bool loading = false;
        std::string title;
        double progress = 0;
        std::string url;
    };

    explicit WKWebView(WKWebViewConfiguration configuration);
    void attach();
    void installMessageHandlers(ScriptContext& context);
    void runUserScripts(ScriptContext& context, WKUserScriptInjectionTime time);
    void post(const std::string& name, const nlohmann::json& body);
    void stateChanged();
    void removeObserver(uint64_t id);
    WKNavigation navigation() const { return {navigationId_, navigationURL_}; }
    template <class T>
    T runPanel(const std::function<void(std::function<void(T)>)>& present, T fallback);

    WKWebViewConfiguration configuration_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WKUIDelegate> uiDelegate_;
    std::shared_ptr<WebPage> page_;
    std::vector<Observer> observers_;
    uint64_t nextObserverId_ = 1;
    Snapshot snapshot_;
    uint64_t navigationId_ = 0;
    std::string navigationURL_;
};

} // namespace web
