/*
 * Stands between a WebView and another delegate. attach makes it the view's delegate and progress
 * handler; every delegate call is passed to the proxy when it is still alive, and progress changes
 * go to the progress delegate and the block. A finish or a failure sets the progress to 1 once the
 * view no longer loads.
 */
#include "platform/web/WebViewProgress.h"

namespace web {

std::shared_ptr<WebViewProgress> WebViewProgress::create() {
    return std::shared_ptr<WebViewProgress>(new WebViewProgress());
}

void WebViewProgress::attach(WebView& webView) {
    // The view holds its delegate weakly, so the caller must keep this object alive.
    webView.setDelegate(weak_from_this());
    std::weak_ptr<WebViewProgress> weak = weak_from_this();
    webView.setProgressHandler([weak](double value) {
        if (auto self = weak.lock()) self->setProgress(static_cast<float>(value));
    });
}

void WebViewProgress::reset() { setProgress(0); }

void WebViewProgress::setProgress(float value) {
    if (value == progress_) return;
    progress_ = value;
    // The progress delegate or the block may drop the last outside reference while they run.
    auto keep = shared_from_this();
    if (auto d = progressDelegate_.lock()) d->updateProgress(*this, value);
    if (block_) block_(value);
}

bool WebViewProgress::shouldStartLoadWithRequest(WebView& view, const net::HTTPRequest& request, NavigationType type) {
    auto proxy = proxy_.lock();
    // With no proxy alive, every load is allowed.
    return !proxy || proxy->shouldStartLoadWithRequest(view, request, type);
}

void WebViewProgress::webViewDidStartLoad(WebView& view) {
    if (auto proxy = proxy_.lock()) proxy->webViewDidStartLoad(view);
}

void WebViewProgress::webViewDidFinishLoad(WebView& view) {
    // The proxy may release this object before loadEnded runs.
    auto keep = shared_from_this();
    if (auto proxy = proxy_.lock()) proxy->webViewDidFinishLoad(view);
    loadEnded(view);
}

void WebViewProgress::didFailLoadWithError(WebView& view, const fnd::Error& error) {
    auto keep = shared_from_this();
    if (auto proxy = proxy_.lock()) proxy->didFailLoadWithError(view, error);
    loadEnded(view);
}

void WebViewProgress::loadEnded(WebView& view) {
    // A frame's end is not the page's; a failed or refused load may end
    // short of 1, and its end is the progress's all the same.
    if (!view.isLoading()) setProgress(1);
}

} // namespace web
