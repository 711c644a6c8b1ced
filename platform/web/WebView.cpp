#include "platform/web/WebView.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>

#include "platform/device/Crypto.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/web/EngineView.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/WebEngine.h"
#include "platform/web/extension/SessionScope.h"

namespace web {

namespace {

bool isCallURL(const std::string& url) { return fnd::text::startsWith(fnd::text::toLowerASCII(url), "tel:"); }

// The classic view's script panels have no delegate: logged, confirm answers
// false, prompt null (its text is never set).
gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    const char* message = webkit_script_dialog_get_message(dialog);
    const std::string text = message ? message : "";
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: fnd::Log::write("[web] alert: " + text); break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        fnd::Log::write("[web] confirm: " + text);
        webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
        break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: fnd::Log::write("[web] prompt: " + text); break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); break;
    }
    return TRUE;
}

// How long a finished load waits for its page's title, on the app's clock.
constexpr double kTitleSeconds = 2;

const std::string& empty() {
    static const std::string none;
    return none;
}

} // namespace

std::shared_ptr<WebView> WebView::create() {
    std::shared_ptr<WebView> view(new WebView());
    view->attachEngine();
    return view;
}

WebView::~WebView() {
    if (titleBound_) titleBound_->invalidate();
}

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
    // The engine's events reach the delegate on a turn of their own, in
    // order, never inside the engine's signal; until then a navigation's
    // check waits for them.
    auto queue = [weak](std::function<void(WebView&)> event) {
        if (auto self = weak.lock()) ++self->undelivered_;
        fnd::MainQueue::async([weak, event = std::move(event)] {
            auto self = weak.lock();
            if (!self) return;
            --self->undelivered_;
            event(*self);
        });
    };
    client.eventsPending = [weak] {
        auto self = weak.lock();
        return self && (self->finishHeld_ || self->undelivered_ > 0);
    };
    // A check asked on a turn of its own while a finish was held: that
    // page's finish comes before the next load's check.
    client.beforeDecide = [weak] {
        auto self = weak.lock();
        if (self && self->finishHeld_) self->releaseFinish(std::nullopt);
    };
    // Which document the engine shows, read when it reports the event.
    auto document = [weak] {
        auto self = weak.lock();
        return self && self->engine_ ? self->engine_->document() : 0;
    };
    client.didStart = [queue] { queue([](WebView& self) { self.deliver(Event::Start); }); };
    client.didCommit = [queue, document] {
        queue([shown = document()](WebView& self) {
            // The last document's held finish goes first, in its own context.
            if (self.finishHeld_) self.releaseFinish(std::nullopt);
            // A new document: what the host put in the last one's context goes with it.
            self.engineContext_ = ScriptContext::create();
            self.contextDocument_ = shown;
            self.exposedMethods_.clear();
            self.pageKey_.clear();
            self.pageOrigin_.clear();
        });
    };
    client.didFinish = [queue, document] {
        queue([shown = document()](WebView& self) { self.deliver(Event::Finish, {}, shown); });
    };
    // The platform reported every frame's finished load.
    client.didFinishFrame = client.didFinish;
    client.didFail = [queue](const fnd::Error& error) {
        queue([error](WebView& self) { self.deliver(Event::Fail, error); });
    };
    client.didDraw = [weak] {
        fnd::MainQueue::async([weak] {
            auto self = weak.lock();
            if (!self || !self->drawn()) return;
            if (self->finishHeld_ && self->finishAwaitsDraw_) self->askFinishTitle();
            if (self->drawnHandler_) self->drawnHandler_();
        });
    };
    client.scriptCall = [weak](const std::string& json) {
        if (auto self = weak.lock()) self->receiveScriptCall(json);
    };
    client.stateChanged = [weak] {
        fnd::MainQueue::async([weak] {
            auto self = weak.lock();
            if (!self || !self->engine_) return;
            // A held finish is the last page's: its host reads that page's
            // address. A page that stops answering will not tell its title.
            if (self->finishHeld_ && (self->engine_->url() != self->engineURL_ || !self->engine_->answering()))
                self->releaseFinish(std::nullopt);
            self->engineURL_ = self->engine_->url();
            // The property changed: a document's new title (or the next one's).
            if (std::string seen = self->engine_->title(); seen != self->engineSeenTitle_)
                self->engineTitle_ = self->engineSeenTitle_ = std::move(seen);
            self->reportProgress(self->engine_->progress());
        });
    };
    engine_ = EngineView::create(std::move(client));
    if (engine_) g_signal_connect(engine_->webView(), "script-dialog", G_CALLBACK(scriptDialog), nullptr);
}

void WebView::deliver(Event event, const fnd::Error& error, uint64_t document) {
    // A later event never overtakes a held finish: it goes with the title known so far.
    if (finishHeld_) releaseFinish(std::nullopt);
    auto delegate = this->delegate();
    switch (event) {
    case Event::Start:
        if (delegate) delegate->webViewDidStartLoad(*this);
        return;
    case Event::Fail:
        if (delegate) delegate->didFailLoadWithError(*this, error);
        return;
    case Event::Finish: break;
    }
    // The engine shows the next document already (no answer would be this
    // one's), or the page does not answer: the title known goes with it.
    if (document != engine_->document() || !engine_->answering()) {
        if (delegate) delegate->webViewDidFinishLoad(*this);
        return;
    }
    // The engine's title property may come after the finish: the page's own
    // answer settles it, or the last title known when the page does not
    // answer within the bound. It is asked once the page shows, so what the
    // host does with the finish (the title) goes with the page's pixels.
    finishHeld_ = true;
    const uint64_t question = ++finishQuestion_;
    finishDocument_ = document;
    finishAwaitsDraw_ = !drawn();
    if (!finishAwaitsDraw_) askFinishTitle();
    std::weak_ptr<WebView> weak = weak_from_this();
    titleBound_ = fnd::MainQueue::after(kTitleSeconds, [weak, question] {
        auto self = weak.lock();
        if (self && self->finishHeld_ && question == self->finishQuestion_) self->releaseFinish(std::nullopt);
    });
}

void WebView::askFinishTitle() {
    finishAwaitsDraw_ = false;
    std::weak_ptr<WebView> weak = weak_from_this();
    engine_->evaluate("document.title", [weak, question = finishQuestion_,
                                         document = finishDocument_](const EngineView::Result& result) {
        auto self = weak.lock();
        if (!self || !self->finishHeld_ || question != self->finishQuestion_) return;
        // The next document answered (its commit is reported before its
        // answers): the finished page's title is the one known.
        const bool ours = self->engine_->document() == document && !result.exception;
        self->releaseFinish(ours ? std::optional<std::string>(result.text) : std::nullopt);
    });
}

void WebView::releaseFinish(const std::optional<std::string>& title) {
    finishHeld_ = false;
    finishAwaitsDraw_ = false;
    if (auto bound = std::exchange(titleBound_, nullptr)) bound->invalidate();
    if (title) engineTitle_ = *title;
    if (auto delegate = this->delegate()) delegate->webViewDidFinishLoad(*this);
}

void WebView::failWithoutEngine(const std::string& url) {
    std::weak_ptr<WebView> weak = weak_from_this();
    // Said once in the log when the engine failed to start.
    const std::string reason = "the web engine cannot run here: " + WebEngine::shared().error();
    fnd::MainQueue::async([weak, url, reason] {
        auto self = weak.lock();
        if (auto delegate = self ? self->delegate() : nullptr)
            delegate->didFailLoadWithError(*self, fnd::Error(fnd::url_error::kDomain, fnd::url_error::kCannotConnectToHost,
                                                             reason, {{"NSErrorFailingURLStringKey", url}}));
    });
}

std::shared_ptr<ScriptContext> WebView::javaScriptContext() const {
    if (!engineContext_) const_cast<WebView*>(this)->engineContext_ = ScriptContext::create();
    return engineContext_;
}

void WebView::exposeScriptObject(const std::string& name, const std::vector<std::string>& methods,
                                 const nlohmann::json& constants, const std::string& pageURL,
                                 const std::string& readyScript, std::function<void()> ready) {
    if (!engine_) return;
    // One key per document: the page's functions are called back only in
    // the document whose expose got it.
    if (pageKey_.empty()) pageKey_ = dev::crypto::hexEncode(dev::crypto::randomBytes(16));
    pageOrigin_ = extension::SessionScope::originOf(pageURL);
    nlohmann::json spec = {{"object", name},         {"methods", methods}, {"constants", constants},
                           {"ready", readyScript}, {"key", pageKey_}};
    for (const auto& method : methods) exposedMethods_.emplace(name, method);
    std::weak_ptr<WebView> weak = weak_from_this();
    auto done = [weak, context = javaScriptContext(),
                 ready = std::move(ready)](const std::optional<std::string>& title) {
        auto self = weak.lock();
        // A later document's title is its own load's to tell.
        if (!self || self->engineContext_ != context) return;
        if (title) self->engineTitle_ = *title;
        if (ready) ready();
    };
    // Only into the document this context is for, never the next one.
    engine_->expose(contextDocument_, pageOrigin_, spec.dump(), std::move(done));
}

namespace {

// Marks a stand-in for a function the page handed over with its id there.
constexpr const char* kPageFunctionKey = "pageFunctionId";

} // namespace

void WebView::receiveScriptCall(const std::string& json) {
    const nlohmann::json call = nlohmann::json::parse(json, nullptr, false);
    if (!call.is_object() || !engineContext_) return;
    // The page names what it calls: only what was exposed to it counts.
    const auto text = [&call](const char* key) {
        const auto it = call.find(key);
        return it != call.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::pair<std::string, std::string> target{text("object"), text("method")};
    if (!exposedMethods_.count(target)) return;
    auto context = engineContext_;
    const ScriptValue fn = context->global(target.first).property(target.second);
    if (!fn.isFunction()) return;
    std::weak_ptr<WebView> weak = weak_from_this();
    std::vector<ScriptValue> args;
    for (const auto& arg : call.value("args", nlohmann::json::array())) {
        if (arg.is_object() && arg.contains("$callback") && arg.size() == 1 && arg["$callback"].is_number_unsigned()) {
            const auto id = arg["$callback"].get<uint64_t>();
            // The page's function: called in the page, never waited for here
            // (callPageFunction hears its answer).
            ScriptValue stand = context->makeFunction([weak, id, from = context.get()](ScriptCall& c) -> nlohmann::json {
                auto self = weak.lock();
                // A document since left has nothing of the page's to call.
                if (!self || !self->engine_ || self->engineContext_.get() != from) return nullptr;
                nlohmann::json list = nlohmann::json::array();
                for (size_t i = 0; i < c.count(); ++i) list.push_back(c.json(i));
                self->engine_->callBack(id, list.dump(), self->pageOrigin_, self->pageKey_, nullptr);
                return nullptr;
            });
            stand.setProperty(kPageFunctionKey, nlohmann::json(id));
            args.push_back(stand);
        } else {
            args.push_back(context->makeValue(arg));
        }
    }
    fn.call(args);
}

void WebView::callPageFunction(const ScriptValue& function, const nlohmann::json& args, double timeout,
                               PageAnswer completion) {
    const ScriptValue id = function.property(kPageFunctionKey);
    // One answer only: the first of the page's, the time running out, or none.
    auto answer = std::make_shared<PageAnswer>(std::move(completion));
    auto give = [answer](const std::optional<ScriptResult>& result) {
        if (!*answer) return;
        auto once = std::exchange(*answer, nullptr);
        once(result);
    };
    auto failed = [](const std::string& why) {
        ScriptResult result;
        result.error = fnd::Error(kScriptErrorDomain, kScriptExceptionCode, why);
        return result;
    };
    if (!id.isNumber()) {
        // A function of this process: called here, answered on a later turn.
        ScriptResult result = function.callWithJSON(args);
        fnd::MainQueue::async([give, result] { give(result); });
        return;
    }
    // Handed over by a document since left (or by a page process since
    // replaced, whose ids start again): nothing of the page answers to it.
    if (!engine_ || function.context() != engineContext_.get()) {
        fnd::MainQueue::async([give, result = failed("not a function of this page")] { give(result); });
        return;
    }
    auto giveUp = engine_->callBack(static_cast<uint64_t>(id.toNumber()), args.dump(), pageOrigin_, pageKey_,
                      [give, function, failed](const std::optional<EngineView::Result>& reply) {
                          if (!reply) return give(std::nullopt);
                          if (reply->exception) return give(failed(*reply->exception));
                          ScriptResult result;
                          result.value = function.context()->makeValue(
                              reply->json ? nlohmann::json::parse(*reply->json, nullptr, false) : nlohmann::json());
                          give(result);
                      });
    // Past its time the page's work on it is no longer waited for either.
    fnd::MainQueue::after(timeout, [give, failed, giveUp] {
        give(failed("no answer from the page"));
        giveUp();
    });
}

void WebView::reportProgress(double progress) {
    if (progress == reportedProgress_) return;
    reportedProgress_ = progress;
    if (progressHandler_) progressHandler_(progress);
}

void WebView::loadRequest(const net::HTTPRequest& request) {
    if (engine_)
        engine_->load(request);
    else
        failWithoutEngine(request.url);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    if (engine_)
        engine_->loadHTML(html, baseURL);
    else
        failWithoutEngine(baseURL);
}

void WebView::stopLoading() {
    if (engine_) engine_->stop();
}
void WebView::reload() {
    if (!engine_ || engine_->request().url.empty()) return;
    engine_->reload();
}
bool WebView::canGoBack() const { return engine_ && engine_->canGoBack(); }
bool WebView::canGoForward() const { return engine_ && engine_->canGoForward(); }
void WebView::goBack() {
    if (!canGoBack()) return;
    engine_->goBack();
}
void WebView::goForward() {
    if (!canGoForward()) return;
    engine_->goForward();
}
bool WebView::isLoading() const { return engine_ && engine_->isLoading(); }
const net::HTTPRequest& WebView::request() const {
    static const net::HTTPRequest none;
    return engine_ ? engine_->request() : none;
}
const std::string& WebView::currentURL() const { return engine_ ? engineURL_ : empty(); }
const std::string& WebView::title() const { return engine_ ? engineTitle_ : empty(); }
double WebView::estimatedProgress() const { return engine_ ? engine_->progress() : 0; }
bool WebView::drawn() const { return !engine_ || engine_->drawnDocument() == engine_->document(); }

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    // Before its first document the view's page process may not be there yet
    // to answer: there is nothing to evaluate in.
    if (!engine_ || engine_->request().url.empty()) return {};
    // Known without asking: the hosts read it on every finish and progress.
    if (script == "document.title") return engineTitle_;
    auto result = engine_->evaluateNow(script);
    return result.exception ? std::string() : result.text;
}

} // namespace web
