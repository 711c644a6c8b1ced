#include "platform/web/WebView.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/web/EngineView.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/WebEngine.h"
#include "platform/web/extension/SessionScope.h"

namespace web {

namespace {
bool isCallURL(const std::string& url) { return fnd::text::startsWith(fnd::text::toLowerASCII(url), "tel:"); }
bool engineChosen = false;
} // namespace

void WebView::setUsesEngine(bool on) {
    engineChosen = on;
    if (on) WebEngine::prepareNow();
}
bool WebView::usesEngine() { return engineChosen; }

std::shared_ptr<WebView> WebView::create() {
    std::shared_ptr<WebView> view(new WebView());
    view->attach();
    if (engineChosen) view->attachEngine();
    return view;
}

WebView::~WebView() = default;

void WebView::attachEngine() {
    std::weak_ptr<WebView> weak = weak_from_this();
    EngineView::Client client;
    client.decide = [weak](const net::HTTPRequest& request, NavigationType type) {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        const bool allow = !delegate || delegate->shouldStartLoadWithRequest(*self, request, type);
        if (allow && isCallURL(request.url)) {
            ui::Application::sharedApplication()->openURL(request.url);
            return false;
        }
        return allow;
    };
    client.didStart = [weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->webViewDidStartLoad(*self);
    };
    client.didCommit = [weak] {
        // A new document: what the host put in the last one's context goes with it.
        if (auto self = weak.lock()) self->engineContext_ = ScriptContext::create();
    };
    client.didFinish = [weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->webViewDidFinishLoad(*self);
    };
    client.didFail = [weak](const fnd::Error& error) {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->didFailLoadWithError(*self, error);
    };
    client.scriptCall = [weak](const std::string& json) {
        if (auto self = weak.lock()) self->receiveScriptCall(json);
    };
    client.stateChanged = [weak] {
        auto self = weak.lock();
        if (!self || !self->engine_) return;
        self->engineURL_ = self->engine_->url();
        self->engineTitle_ = self->engine_->title();
        self->reportProgress(self->engine_->progress());
    };
    // Without a display the engine cannot run: the page model stands in.
    engine_ = EngineView::create(std::move(client));
}

std::shared_ptr<ScriptContext> WebView::javaScriptContext() const {
    if (!engine_) return page_->context();
    if (!engineContext_) const_cast<WebView*>(this)->engineContext_ = ScriptContext::create();
    return engineContext_;
}

void WebView::exposeScriptObject(const std::string& name, const std::vector<std::string>& methods,
                                 const nlohmann::json& constants, const std::string& pageURL,
                                 const std::string& readyScript) {
    if (!engine_) {
        // The page model runs the page in javaScriptContext() itself.
        if (auto context = page_->context(); context && !readyScript.empty()) context->evaluate(readyScript);
        return;
    }
    nlohmann::json spec = {{"object", name}, {"methods", methods}, {"constants", constants},
                           {"origin", extension::SessionScope::originOf(pageURL)}, {"ready", readyScript}};
    engine_->expose(spec.dump());
}

void WebView::receiveScriptCall(const std::string& json) {
    const nlohmann::json call = nlohmann::json::parse(json, nullptr, false);
    if (!call.is_object() || !engineContext_) return;
    auto context = engineContext_;
    const ScriptValue fn = context->global(call.value("object", "")).property(call.value("method", ""));
    if (!fn.isFunction()) return;
    std::weak_ptr<WebView> weak = weak_from_this();
    std::vector<ScriptValue> args;
    for (const auto& arg : call.value("args", nlohmann::json::array())) {
        if (arg.is_object() && arg.contains("$callback") && arg.size() == 1) {
            const auto id = arg["$callback"];
            // The page's function: called in the page, answered within a second.
            args.push_back(context->makeFunction([weak, id](ScriptCall& c) -> nlohmann::json {
                auto self = weak.lock();
                if (!self || !self->engine_) return nullptr;
                nlohmann::json list = nlohmann::json::array();
                for (size_t i = 0; i < c.count(); ++i) list.push_back(c.json(i));
                auto reply = self->engine_->callBack(nlohmann::json{{"id", id}, {"args", list}}.dump(), 1.0);
                if (!reply) {
                    c.throwError("no answer from the page");
                    return nullptr;
                }
                const nlohmann::json answer = nlohmann::json::parse(*reply, nullptr, false);
                if (!answer.is_object() || !answer.contains("result")) {
                    c.throwError(answer.is_object() ? answer.value("exception", "not a function") : "no answer");
                    return nullptr;
                }
                return answer["result"];
            }));
        } else {
            args.push_back(context->makeValue(arg));
        }
    }
    fn.call(args);
}

void WebView::reportProgress(double progress) {
    if (progress == reportedProgress_) return;
    reportedProgress_ = progress;
    if (progressHandler_) progressHandler_(progress);
}

void WebView::attach() {
    std::weak_ptr<WebView> weak = weak_from_this();
    WebPage::Client client;
    client.decideRequest = [weak](const net::HTTPRequest& request, NavigationType type, WebPage::Decision decide) {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        const bool allow = !delegate || delegate->shouldStartLoadWithRequest(*self, request, type);
        // A call address goes to the phone, which offers to dial; the frame
        // load itself is interrupted, as when any other app takes a URL.
        if (allow && isCallURL(request.url)) {
            ui::Application::sharedApplication()->openURL(request.url);
            decide(false);
            return;
        }
        decide(allow);
    };
    client.didRefuseRequest = [weak](const net::HTTPRequest& request) {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr)
            delegate->didFailLoadWithError(*self, fnd::Error(kWebKitErrorDomain, kFrameLoadInterruptedByPolicyChange,
                                                             "Frame load interrupted",
                                                             {{"NSErrorFailingURLStringKey", request.url}}));
    };
    client.didStart = [weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->webViewDidStartLoad(*self);
    };
    client.didFinish = [weak] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->webViewDidFinishLoad(*self);
    };
    client.didFail = [weak](const fnd::Error& error, bool) {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr) delegate->didFailLoadWithError(*self, error);
    };
    client.stateChanged = [weak] {
        auto self = weak.lock();
        if (!self || !self->page_ || self->engine_) return;
        self->reportProgress(self->page_->estimatedProgress());
    };
    client.alert = [](const std::string& message) { fnd::Log::write("[web] alert: " + message); };
    client.confirm = [](const std::string& message) {
        fnd::Log::write("[web] confirm: " + message);
        return false;
    };
    client.prompt = [](const std::string& message, const std::string&) -> std::optional<std::string> {
        fnd::Log::write("[web] prompt: " + message);
        return std::nullopt;
    };
    page_ = WebPage::create(std::move(client));
}

void WebView::loadRequest(const net::HTTPRequest& request) {
    if (engine_)
        engine_->load(request);
    else
        page_->load(request, NavigationType::Other);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (engine_)
        engine_->loadHTML(html, baseURL);
    else
        page_->loadHTMLString(html, baseURL);
}

void WebView::stopLoading() { engine_ ? engine_->stop() : page_->stopLoading(); }
void WebView::reload() { engine_ ? engine_->reload() : page_->reload(); }
bool WebView::canGoBack() const { return engine_ ? engine_->canGoBack() : page_->canGoBack(); }
bool WebView::canGoForward() const { return engine_ ? engine_->canGoForward() : page_->canGoForward(); }
void WebView::goBack() { engine_ ? engine_->goBack() : page_->goBack(); }
void WebView::goForward() { engine_ ? engine_->goForward() : page_->goForward(); }
bool WebView::isLoading() const { return engine_ ? engine_->isLoading() : page_->isLoading(); }
const net::HTTPRequest& WebView::request() const { return engine_ ? engine_->request() : page_->request(); }
const std::string& WebView::currentURL() const { return engine_ ? engineURL_ : page_->url(); }
const std::string& WebView::title() const { return engine_ ? engineTitle_ : page_->title(); }
double WebView::estimatedProgress() const { return engine_ ? engine_->progress() : page_->estimatedProgress(); }

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    if (engine_) {
        auto result = engine_->evaluateNow(script);
        return result.exception ? std::string() : result.text;
    }
    auto context = page_->context();
    auto r = context->evaluate(script, currentURL());
    if (!r.ok() || r.value.isUndefined() || r.value.isNull()) return {};
    return r.value.toString();
}

} // namespace web
