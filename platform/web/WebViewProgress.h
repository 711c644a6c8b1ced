#pragma once

#include <functional>
#include <memory>

#include "platform/web/WebView.h"

namespace web {

class WebViewProgress;

class WebViewProgressDelegate {
public:
    virtual ~WebViewProgressDelegate() = default;
    virtual void updateProgress(WebViewProgress& tracker, float progress) = 0;
};

// The load-progress tracker of a classic web view: it becomes the view's
// delegate, forwards every delegate call to the proxy delegate, and reports
// the load's progress (0…1) to its progress delegate, 1 once a load ended
// (finished or failed), after the proxy heard the end. The view holds it
// weakly: its owner keeps it.
class WebViewProgress : public WebViewDelegate, public std::enable_shared_from_this<WebViewProgress> {
public:
    static std::shared_ptr<WebViewProgress> create();

    // Makes this tracker the view's delegate and progress listener.
    void attach(WebView& webView);

    void setWebViewProxyDelegate(std::weak_ptr<WebViewDelegate> d) { proxy_ = std::move(d); }
    void setProgressDelegate(std::weak_ptr<WebViewProgressDelegate> d) { progressDelegate_ = std::move(d); }
    void setProgressBlock(std::function<void(float)> block) { block_ = std::move(block); }
    float progress() const { return progress_; }
    void reset();

    bool shouldStartLoadWithRequest(WebView&, const net::HTTPRequest&, NavigationType) override;
    void webViewDidStartLoad(WebView&) override;
    void webViewDidFinishLoad(WebView&) override;
    void didFailLoadWithError(WebView&, const fnd::Error&) override;

private:
    WebViewProgress() = default;
    void setProgress(float value);
    void loadEnded(WebView& view);

    std::weak_ptr<WebViewDelegate> proxy_;
    std::weak_ptr<WebViewProgressDelegate> progressDelegate_;
    std::function<void(float)> block_;
    float progress_ = 0;
};

} // namespace web
