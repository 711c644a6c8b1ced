#include "platform/web/WebView.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/web/ScriptContext.h"

namespace web {

namespace {
bool isCallURL(const std::string& url) { return fnd::text::startsWith(fnd::text::toLowerASCII(url), "tel:"); }
} // namespace

std::shared_ptr<WebView> WebView::create() {
    std::shared_ptr<WebView> view(new WebView());
    view->attach();
    return view;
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
        if (!self || !self->page_) return;
        const double progress = self->page_->estimatedProgress();
        if (progress == self->reportedProgress_) return;
        self->reportedProgress_ = progress;
        if (self->progressHandler_) self->progressHandler_(progress);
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

void WebView::loadRequest(const net::HTTPRequest& request) { page_->load(request, NavigationType::Other); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    page_->loadHTMLString(html, baseURL);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    auto context = page_->context();
    auto r = context->evaluate(script, currentURL());
    if (!r.ok() || r.value.isUndefined() || r.value.isNull()) return {};
    return r.value.toString();
}

} // namespace web
