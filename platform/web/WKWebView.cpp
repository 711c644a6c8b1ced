/*
 * Adapts EngineView to the WebKit-style API. attach() installs callbacks that turn engine events
 * into delegate calls, script messages and observer notifications. It then pushes preferences,
 * handler names and user scripts to the engine. Every callback captures the view only weakly, so
 * the engine holding them does not keep the view alive. stateChanged() caches engine state in
 * state_ and diffs it to fire observers by key path. Without an engine, loads and evaluations fail
 * in a later turn with kWKErrorUnknown.
 */
#include "platform/web/WKWebView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/RunLoop.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebURL.h"

namespace web {

namespace {

// The error reported for every load or evaluation when EngineView::create returned null.
fnd::Error noEngine() {
    return fnd::Error(kWKErrorDomain, kWKErrorUnknown, "The web engine cannot run here");
}

} // namespace

WKObservation::~WKObservation() {
    // If the view is already gone, there is nothing to unregister.
    if (auto view = view_.lock()) view->removeObserver(id_);
}

std::shared_ptr<WKWebView> WKWebView::create(WKWebViewConfiguration configuration) {
    std::shared_ptr<WKWebView> view(new WKWebView(std::move(configuration)));
    // attach() needs weak_from_this(), which works only once a shared_ptr owns the object, so it
    // cannot run in the constructor.
    view->attach();
    return view;
}

WKWebView::WKWebView(WKWebViewConfiguration configuration) : configuration_(std::move(configuration)) {
    // A configuration whose controller was set to null gets a fresh one, so later code can
    // dereference it without checking.
    if (!configuration_.userContentController) configuration_.userContentController = WKUserContentController::create();
}

WKWebView::~WKWebView() = default;

void WKWebView::attach() {
    std::weak_ptr<WKWebView> weak = weak_from_this();
    // Each hook runs from the engine's events on the main thread; the view
    // stays alive through a delegate call that drops the last other owner.
    const auto navigationDelegate = [weak]() -> std::pair<std::shared_ptr<WKWebView>, std::shared_ptr<WKNavigationDelegate>> {
        // Returns the locked view with the delegate, so the view outlives the delegate call.
        auto self = weak.lock();
        return {self, self ? self->navigationDelegate_.lock() : nullptr};
    };
    EngineView::Client client;
    client.decideLater = [navigationDelegate](const net::HTTPRequest& request, NavigationType type,
                                              std::function<void(bool)> answer) {
        auto [self, delegate] = navigationDelegate();
        // With no delegate, the navigation is allowed.
        if (!delegate) {
            answer(true);
            return;
        }
        // The target frame is reported as the main frame, with the request's URL.
        WKNavigationAction action{request, type, {true, request.url}};
        delegate->decidePolicyForNavigationAction(
            *self, action, [answer](WKNavigationActionPolicy p) { answer(p == WKNavigationActionPolicy::Allow); });
    };
    client.decideResponse = [navigationDelegate](const net::HTTPResponse& response, bool mainFrame,
                                                 std::function<void(bool)> answer) {
        auto [self, delegate] = navigationDelegate();
        if (!delegate) {
            answer(true);
            return;
        }
        delegate->decidePolicyForNavigationResponse(
            *self, WKNavigationResponse{response, mainFrame},
            [answer](WKNavigationResponsePolicy p) { answer(p == WKNavigationResponsePolicy::Allow); });
    };
    client.didStart = [weak, navigationDelegate] {
        if (auto self = weak.lock()) {
            // Each start gets a new identifier; the first one is 1 because navigationId_ starts at
            // 0. Clearing committed_ makes an early failure count as provisional.
            self->navigationId_++;
            self->committed_ = false;
        }
        auto [self, delegate] = navigationDelegate();
        // Runs after the increment, so the delegate sees the new identifier. The URL is state_.url
        // as of the last stateChanged().
        if (delegate) delegate->didStartProvisionalNavigation(*self, self->navigation());
    };
    client.didRedirect = [navigationDelegate] {
        auto [self, delegate] = navigationDelegate();
        if (delegate) delegate->didReceiveServerRedirectForProvisionalNavigation(*self, self->navigation());
    };
    client.didCommit = [weak, navigationDelegate] {
        // Set before the delegate runs, so any later failure goes to didFailNavigation.
        if (auto self = weak.lock()) self->committed_ = true;
        auto [self, delegate] = navigationDelegate();
        if (delegate) delegate->didCommitNavigation(*self, self->navigation());
    };
    client.didFinish = [navigationDelegate] {
        auto [self, delegate] = navigationDelegate();
        if (delegate) delegate->didFinishNavigation(*self, self->navigation());
    };
    client.didFail = [navigationDelegate](const fnd::Error& error) {
        auto [self, delegate] = navigationDelegate();
        if (!delegate) return;
        // A non-null delegate implies self was locked too, so this dereference follows the lock.
        if (self->committed_)
            delegate->didFailNavigation(*self, self->navigation(), error);
        else
            delegate->didFailProvisionalNavigation(*self, self->navigation(), error);
    };
    client.stateChanged = [weak] {
        if (auto self = weak.lock()) self->stateChanged();
    };
    client.scriptDialog = [weak](const EngineView::Client::Dialog& dialog,
                                 std::function<void(const EngineView::Client::DialogAnswer&)> answer) {
        using Kind = EngineView::Client::Dialog::Kind;
        using Answer = EngineView::Client::DialogAnswer;
        auto self = weak.lock();
        auto delegate = self ? self->uiDelegate_.lock() : nullptr;
        if (!delegate) {
            // An empty DialogAnswer is what the engine receives when there is no UI delegate.
            answer({});
            return;
        }
        // Every dialog is attributed to the main frame at the view's cached URL.
        const WKFrameInfo frame{true, self->URL()};
        switch (dialog.kind) {
        case Kind::Alert:
            delegate->runJavaScriptAlertPanelWithMessage(*self, dialog.message, frame, [answer] { answer({}); });
            break;
        case Kind::Confirm:
            delegate->runJavaScriptConfirmPanelWithMessage(*self, dialog.message, frame,
                                                           [answer](bool ok) { answer(Answer{ok, std::nullopt}); });
            break;
        case Kind::Prompt:
            delegate->runJavaScriptTextInputPanelWithPrompt(
                *self, dialog.message, dialog.defaultText, frame,
                [answer](std::optional<std::string> text) { answer(Answer{text.has_value(), std::move(text)}); });
            break;
        }
    };
    client.scriptMessage = [weak](const std::string& name, const std::string& body) {
        // Parsing without exceptions yields a discarded value on malformed JSON, which post()
        // later turns into null.
        if (auto self = weak.lock()) self->post(name, nlohmann::json::parse(body, nullptr, false));
    };
    engine_ = EngineView::create(std::move(client));
    // Without an engine, nothing else is wired, including the controller's change listener.
    if (!engine_) return;
    const WKPreferences& p = configuration_.preferences;
    engine_->setPreferences({p.minimumFontSize, p.javaScriptEnabled, p.javaScriptCanOpenWindowsAutomatically});
    // The initial push of handlers and scripts; later changes arrive through the listener.
    syncContent();
    // The view is the listener's weak owner, so the controller prunes the entry once the view
    // dies.
    configuration_.userContentController->addChangeListener(weak_from_this(), [weak] {
        if (auto self = weak.lock()) self->syncContent();
    });
}

// The engine offers the pages the controller's handler names and runs its
// user scripts.
void WKWebView::syncContent() {
    if (!engine_) return;
    const auto& controller = *configuration_.userContentController;
    const std::vector<std::string> names = controller.handlerNames();
    // Diffs offered_ against the current names so the engine sees only removals and additions. For
    // example, offered {a,b} with names {b,c} removes a and adds c.
    for (const auto& name : offered_)
        if (std::find(names.begin(), names.end(), name) == names.end()) engine_->removeMessageHandler(name);
    for (const auto& name : names)
        if (std::find(offered_.begin(), offered_.end(), name) == offered_.end()) engine_->addMessageHandler(name);
    offered_ = names;
    std::vector<EngineView::UserScript> scripts;
    for (const auto& s : controller.userScripts())
        scripts.push_back({s.source, s.injectionTime == WKUserScriptInjectionTime::AtDocumentStart, s.forMainFrameOnly});
    // The user scripts are replaced as a whole on every sync.
    engine_->setUserScripts(scripts);
}

void WKWebView::post(const std::string& name, const nlohmann::json& body) {
    // Delivered in a later turn, to the handler registered then.
    std::weak_ptr<WKWebView> weak = weak_from_this();
    // name and body are captured by value because the caller's references do not outlive this
    // turn.
    fnd::MainQueue::async([weak, name, body] {
        auto self = weak.lock();
        if (!self) return;
        auto controller = self->configuration_.userContentController;
        // A name with no handler at delivery time drops the message without notice.
        if (auto handler = controller->handlerForName(name))
            handler->didReceiveScriptMessage(*controller, WKScriptMessage(name, body.is_discarded() ? nullptr : body, weak));
    });
}

void WKWebView::loadRequest(const net::HTTPRequest& request) {
    // An unloadable URL returns before the engine check, so even without an engine no failure is
    // reported.
    if (!isLoadableURL(request.url)) return;
    if (engine_) {
        engine_->load(request);
        return;
    }
    failWithoutEngine();
}

void WKWebView::failWithoutEngine() {
    std::weak_ptr<WKWebView> weak = weak_from_this();
    // Posted rather than called, so the delegate never runs inside loadRequest or loadHTMLString.
    fnd::MainQueue::async([weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->navigationDelegate_.lock() : nullptr)
            delegate->didFailProvisionalNavigation(*self, self->navigation(), noEngine());
    });
}

void WKWebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (engine_) {
        engine_->loadHTML(html, baseURL);
        return;
    }
    failWithoutEngine();
}

void WKWebView::stopLoading() {
    if (engine_) engine_->stop();
}

void WKWebView::reload() {
    if (engine_) engine_->reload();
}

// Both return false when there is no engine.
bool WKWebView::canGoBack() const { return engine_ && engine_->canGoBack(); }
bool WKWebView::canGoForward() const { return engine_ && engine_->canGoForward(); }

void WKWebView::goBack() {
    if (engine_) engine_->goBack();
}

void WKWebView::goForward() {
    if (engine_) engine_->goForward();
}

void WKWebView::setFrameSize(int width, int height) {
    if (engine_) engine_->setPointSize(width, height);
}

void WKWebView::evaluateJavaScript(const std::string& script, EvaluationCompletion completion) {
    if (!engine_) {
        // Delivered in a later turn, as on the engine path.
        if (completion) fnd::MainQueue::async([completion] { completion(nullptr, noEngine()); });
        return;
    }
    engine_->evaluate(script, [completion = std::move(completion)](const EngineView::Result& r) {
        if (!completion) return;
        if (!r.exception) {
            // A result with no JSON text, such as undefined, becomes a null json.
            completion(r.json ? nlohmann::json::parse(*r.json, nullptr, false) : nlohmann::json(), std::nullopt);
            return;
        }
        // The engine names a value it cannot hand over (a function, a symbol).
        if (r.exception->find("nsupported") != std::string::npos) {
            completion(nullptr, fnd::Error(kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                                           "JavaScript execution returned a result of an unsupported type"));
            return;
        }
        // Any other exception passes the engine's message along under the
        // WKJavaScriptExceptionMessage key.
        completion(nullptr, fnd::Error(kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred,
                                       "A JavaScript exception occurred", {{"WKJavaScriptExceptionMessage", *r.exception}}));
    });
}

std::shared_ptr<WKObservation> WKWebView::observe(const std::string& keyPath, std::function<void()> handler) {
    // Ids start at 1 and only increase, so removeObserver never matches a reused id.
    const uint64_t id = nextObserverId_++;
    observers_.push_back({id, keyPath, std::move(handler)});
    // The observation holds the view weakly, so keeping it does not keep the view alive.
    return std::make_shared<WKObservation>(weak_from_this(), id);
}

void WKWebView::removeObserver(uint64_t id) {
    // An unknown id removes nothing.
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void WKWebView::stateChanged() {
    if (!engine_) return;
    // Each field that differs from state_ yields one key path, fired in this order. For example, a
    // new title plus progress going from 0.5 to 1.0 fires "title" and then "estimatedProgress".
    State now{engine_->isLoading(), engine_->title(), engine_->progress(), engine_->url()};
    std::vector<std::string> changed;
    if (now.loading != state_.loading) changed.push_back("loading");
    if (now.title != state_.title) changed.push_back("title");
    if (now.progress != state_.progress) changed.push_back("estimatedProgress");
    if (now.url != state_.url) changed.push_back("URL");
    // Updated before any handler runs, so getters called inside a handler read the new values.
    state_ = now;
    // Keeps the view alive if a handler releases the last outside reference.
    auto keep = shared_from_this();
    for (const auto& key : changed) {
        const auto observers = observers_; // a handler may stop observing
        for (const auto& o : observers)
            if (o.keyPath == key && o.handler) o.handler();
    }
}

} // namespace web
