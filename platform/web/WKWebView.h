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
#include "platform/web/WebTypes.h"

namespace web {

class EngineView;
class WKWebView;

inline constexpr const char* kWKErrorDomain = "WKErrorDomain";
inline constexpr long kWKErrorUnknown = 1;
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
    // The engine does not say which frame a navigation is for: true then.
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

// Script panels. The page waits until the completion is called (the app goes
// on meanwhile); a completion dropped uncalled answers as the defaults do.
// The defaults answer at once as the platform does without a UI delegate:
// confirm false, prompt null.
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

// The WebKit-like web view on the real engine (EngineView): script message
// handlers and user scripts of its configuration, navigation and UI
// delegates, asynchronous evaluation, observable state. Every delegate call
// and completion comes on the main thread.
class WKWebView : public std::enable_shared_from_this<WKWebView> {
public:
    using EvaluationCompletion = std::function<void(const nlohmann::json& result, const std::optional<fnd::Error>&)>;

    static std::shared_ptr<WKWebView> create(WKWebViewConfiguration configuration = {});
    ~WKWebView();

    const WKWebViewConfiguration& configuration() const { return configuration_; }
    // Both held weakly.
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> d) { navigationDelegate_ = std::move(d); }
    void setUIDelegate(std::weak_ptr<WKUIDelegate> d) { uiDelegate_ = std::move(d); }

    // A request whose URL the platform would not make (an HTML text, "")
    // loads nothing and tells nobody.
    void loadRequest(const net::HTTPRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // Observable ("loading", "title", "estimatedProgress", "URL").
    bool isLoading() const { return state_.loading; }
    const std::string& title() const { return state_.title; }
    double estimatedProgress() const { return state_.progress; }
    const std::string& URL() const { return state_.url; }
    // The handler runs after each change of keyPath.
    [[nodiscard]] std::shared_ptr<WKObservation> observe(const std::string& keyPath, std::function<void()> handler);

    // Runs in a later turn; the completion gets the result as JSON (undefined
    // gives null) or an error in kWKErrorDomain.
    void evaluateJavaScript(const std::string& script, EvaluationCompletion completion);

    // The page in the engine; null when the engine cannot run here.
    EngineView* engineView() const { return engine_.get(); }
    void setFrameSize(int width, int height);

private:
    friend class WKObservation;
    struct Observer {
        uint64_t id;
        std::string keyPath;
        std::function<void()> handler;
    };
    struct State {
        bool loading = false;
        std::string title;
        double progress = 0;
        std::string url;
    };

    explicit WKWebView(WKWebViewConfiguration configuration);
    void attach();
    // Where the engine cannot run, a load fails at once (on the next turn).
    void failWithoutEngine();
    void syncContent();
    void post(const std::string& name, const nlohmann::json& body);
    void stateChanged();
    void removeObserver(uint64_t id);
    WKNavigation navigation() const { return {navigationId_, state_.url}; }

    WKWebViewConfiguration configuration_;
    std::weak_ptr<WKNavigationDelegate> navigationDelegate_;
    std::weak_ptr<WKUIDelegate> uiDelegate_;
    std::unique_ptr<EngineView> engine_;
    std::vector<Observer> observers_;
    uint64_t nextObserverId_ = 1;
    State state_;
    uint64_t navigationId_ = 0;
    // The current navigation has committed: a failure now is not provisional.
    bool committed_ = false;
    // Handler names the engine offers the pages.
    std::vector<std::string> offered_;
};

} // namespace web
