#include "platform/web/WKWebView.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/ScriptContext.h"

namespace web {

namespace {

// How long a script panel may wait for its answer before the page goes on
// with the default (seconds of the main clock).
constexpr double kPanelWait = 600;

constexpr const char* kInstallHandlers = R"JS(
(function (names, post) {
  var handlers = {};
  names.forEach(function (name) {
    handlers[name] = { postMessage: function (body) { post(name, body); } };
  });
  if (typeof window.webkit !== 'object' || window.webkit === null)
    Object.defineProperty(window, 'webkit', { value: {}, writable: true, configurable: true, enumerable: false });
  window.webkit.messageHandlers = handlers;
})
)JS";

} // namespace

WKObservation::~WKObservation() {
    if (auto view = view_.lock()) view->removeObserver(id_);
}

std::shared_ptr<WKWebView> WKWebView::create(WKWebViewConfiguration configuration) {
    std::shared_ptr<WKWebView> view(new WKWebView(std::move(configuration)));
    view->attach();
    return view;
}

WKWebView::WKWebView(WKWebViewConfiguration configuration) : configuration_(std::move(configuration)) {
    if (!configuration_.userContentController) configuration_.userContentController = WKUserContentController::create();
}

WKWebView::~WKWebView() = default;

void WKWebView::attach() {
    std::weak_ptr<WKWebView> weak = weak_from_this();
    WebPage::Client client;
    client.decideRequest = [weak](const net::HTTPRequest& request, NavigationType type, WebPage::Decision decide) {
        auto self = weak.lock();
        if (!self) return;
        self->navigationId_++;
        self->navigationURL_ = request.url;
        auto delegate = self->navigationDelegate_.lock();
        if (!delegate) {
            decide(true);
            return;
        }
        WKNavigationAction action{request, type, {true, request.url}};
        delegate->decidePolicyForNavigationAction(
            *self, action, [decide](WKNavigationActionPolicy p) { decide(p == WKNavigationActionPolicy::Allow); });
    };
    client.decideResponse = [weak](const net::HTTPResponse& response, WebPage::Decision decide) {
        auto self = weak.lock();
        auto delegate = self ? self->navigationDelegate_.lock() : nullptr;
        if (!delegate) {
            decide(true);
            return;
        }
        if (!response.finalURL.empty() && response.finalURL != response.url)
            delegate->didReceiveServerRedirectForProvisionalNavigation(*self, self->navigation());
        delegate->decidePolicyForNavigationResponse(
            *self, WKNavigationResponse{response, true},
            [decide](WKNavigationResponsePolicy p) { decide(p == WKNavigationResponsePolicy::Allow); });
    };
    const auto notify = [weak](void (WKNavigationDelegate::*method)(WKWebView&, const WKNavigation&)) {
        return [weak, method] {
            auto self = weak.lock();
            if (auto delegate = self ? self->navigationDelegate_.lock() : nullptr)
                ((*delegate).*method)(*self, self->navigation());
        };
    };
    client.didStart = notify(&WKNavigationDelegate::didStartProvisionalNavigation);
    client.didCommit = notify(&WKNavigationDelegate::didCommitNavigation);
    client.didFinish = notify(&WKNavigationDelegate::didFinishNavigation);
    client.didFail = [weak](const fnd::Error& error, bool provisional) {
        auto self = weak.lock();
        auto delegate = self ? self->navigationDelegate_.lock() : nullptr;
        if (!delegate) return;
        if (provisional)
            delegate->didFailProvisionalNavigation(*self, self->navigation(), error);
        else
            delegate->didFailNavigation(*self, self->navigation(), error);
    };
    client.didCreateContext = [weak](ScriptContext& context) {
        if (auto self = weak.lock()) {
            self->installMessageHandlers(context);
            self->runUserScripts(context, WKUserScriptInjectionTime::AtDocumentStart);
        }
    };
    client.didRunScripts = [weak](ScriptContext& context) {
        if (auto self = weak.lock()) self->runUserScripts(context, WKUserScriptInjectionTime::AtDocumentEnd);
    };
    client.stateChanged = [weak] {
        if (auto self = weak.lock()) self->stateChanged();
    };
    client.alert = [weak](const std::string& message) {
        auto self = weak.lock();
        auto delegate = self ? self->uiDelegate_.lock() : nullptr;
        if (!delegate) return;
        const WKFrameInfo frame{true, self->URL()};
        self->runPanel<bool>(
            [&](std::function<void(bool)> done) {
                delegate->runJavaScriptAlertPanelWithMessage(*self, message, frame, [done] { done(true); });
            },
            true);
    };
    client.confirm = [weak](const std::string& message) {
        auto self = weak.lock();
        auto delegate = self ? self->uiDelegate_.lock() : nullptr;
        if (!delegate) return false;
        const WKFrameInfo frame{true, self->URL()};
        return self->runPanel<bool>(
            [&](std::function<void(bool)> done) {
                delegate->runJavaScriptConfirmPanelWithMessage(*self, message, frame, done);
            },
            false);
    };
    client.prompt = [weak](const std::string& message, const std::string& defaultText) -> std::optional<std::string> {
        auto self = weak.lock();
        auto delegate = self ? self->uiDelegate_.lock() : nullptr;
        if (!delegate) return std::nullopt;
        const WKFrameInfo frame{true, self->URL()};
        return self->runPanel<std::optional<std::string>>(
            [&](std::function<void(std::optional<std::string>)> done) {
                delegate->runJavaScriptTextInputPanelWithPrompt(*self, message, defaultText, frame, done);
            },
            std::nullopt);
    };
    page_ = WebPage::create(std::move(client));
    page_->setScriptsEnabled(configuration_.preferences.javaScriptEnabled);
    installMessageHandlers(*page_->context());

    configuration_.userContentController->addChangeListener(weak_from_this(), [weak] {
        auto self = weak.lock();
        if (self) self->installMessageHandlers(*self->page_->context());
    });
}

template <class T>
T WKWebView::runPanel(const std::function<void(std::function<void(T)>)>& present, T fallback) {
    auto answer = std::make_shared<std::optional<T>>();
    present([answer](T value) {
        if (!*answer) *answer = std::move(value);
    });
    if (!*answer) {
        // The page waits as under a modal panel; the loop keeps serving the app.
        auto& loop = fnd::RunLoop::main();
        auto& clock = fnd::Clock::shared();
        const double end = clock.now() + kPanelWait;
        while (!*answer && clock.now() < end) {
            if (clock.isVirtual()) {
                // Straight to the next timer, so the answer comes exactly when it is due.
                const double next = loop.nextFireDate();
                const double step = next < 0 ? 0.05 : std::min(std::max(next - clock.now(), 1e-3), end - clock.now());
                loop.runFor(step);
            } else
                loop.runUntil([&] { return answer->has_value(); }, end - clock.now());
        }
    }
    return *answer ? **answer : fallback;
}

void WKWebView::installMessageHandlers(ScriptContext& context) {
    std::weak_ptr<WKWebView> weak = weak_from_this();
    ScriptValue post = context.makeFunction([weak](ScriptCall& call) -> nlohmann::json {
        if (auto self = weak.lock()) self->post(call.string(0), call.json(1));
        return nullptr;
    });
    auto install = context.evaluate(kInstallHandlers, "harvest-webkit");
    if (install.ok())
        install.value.call({context.makeValue(configuration_.userContentController->handlerNames()), post});
}

void WKWebView::post(const std::string& name, const nlohmann::json& body) {
    // Delivered in a later turn, to the handler registered then.
    std::weak_ptr<WKWebView> weak = weak_from_this();
    fnd::MainQueue::async([weak, name, body] {
        auto self = weak.lock();
        if (!self) return;
        auto controller = self->configuration_.userContentController;
        if (auto handler = controller->handlerForName(name))
            handler->didReceiveScriptMessage(*controller, WKScriptMessage(name, body, weak));
    });
}

void WKWebView::runUserScripts(ScriptContext& context, WKUserScriptInjectionTime time) {
    const auto scripts = configuration_.userContentController->userScripts();
    for (const auto& script : scripts) {
        if (script.injectionTime != time) continue;
        auto r = context.evaluate(script.source, "user-script");
        if (!r.ok()) context.reportUncaught(*r.error);
    }
}

void WKWebView::evaluateJavaScript(const std::string& script, EvaluationCompletion completion) {
    std::weak_ptr<WKWebView> weak = weak_from_this();
    fnd::MainQueue::async([weak, script, completion = std::move(completion)] {
        auto self = weak.lock();
        if (!self) return;
        auto context = self->page_->context();
        auto r = context->evaluate(script, self->URL());
        if (!completion) return;
        if (!r.ok()) {
            fnd::Error error(kWKErrorDomain, kWKErrorJavaScriptExceptionOccurred, "A JavaScript exception occurred",
                             {{"WKJavaScriptExceptionMessage", r.error->description}});
            for (const char* key : {"line", "sourceURL"})
                if (auto it = r.error->userInfo.find(key); it != r.error->userInfo.end()) error.userInfo[key] = it->second;
            completion(nullptr, error);
        } else if (r.value.isFunction()) {
            completion(nullptr, fnd::Error(kWKErrorDomain, kWKErrorJavaScriptResultTypeIsUnsupported,
                                           "JavaScript execution returned a result of an unsupported type"));
        } else {
            completion(r.value.toJSON(), std::nullopt);
        }
    });
}

std::shared_ptr<WKObservation> WKWebView::observe(const std::string& keyPath, std::function<void()> handler) {
    const uint64_t id = nextObserverId_++;
    observers_.push_back({id, keyPath, std::move(handler)});
    return std::make_shared<WKObservation>(weak_from_this(), id);
}

void WKWebView::removeObserver(uint64_t id) {
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void WKWebView::stateChanged() {
    Snapshot now{page_->isLoading(), page_->title(), page_->estimatedProgress(), page_->url()};
    std::vector<std::string> changed;
    if (now.loading != snapshot_.loading) changed.push_back("loading");
    if (now.title != snapshot_.title) changed.push_back("title");
    if (now.progress != snapshot_.progress) changed.push_back("estimatedProgress");
    if (now.url != snapshot_.url) changed.push_back("URL");
    snapshot_ = now;
    auto keep = shared_from_this();
    for (const auto& key : changed) {
        const auto observers = observers_; // a handler may stop observing
        for (const auto& o : observers)
            if (o.keyPath == key && o.handler) o.handler();
    }
}

} // namespace web
