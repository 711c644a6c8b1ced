#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/WebPage.h"

namespace web {

class ResourceLoader;
class ScriptContext;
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

// The classic (UIWebView-like) web view, headless: loads pages, runs their
// scripts, keeps history, reports to its delegate on the main queue. A page
// that answers with an HTTP error status still finishes; a transport failure
// fails. Script panels (alert, confirm, prompt) have no delegate here: they
// are logged, confirm answers false and prompt null. A "tel:" load that the
// delegate allows is handed to the application's openURL and fails with 102.
class WebView : public std::enable_shared_from_this<WebView> {
public:
    static std::shared_ptr<WebView> create();

    // Held weakly, as the platform's unretained delegate.
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const net::HTTPRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading() { page_->stopLoading(); }
    void reload() { page_->reload(); }
    bool canGoBack() const { return page_->canGoBack(); }
    bool canGoForward() const { return page_->canGoForward(); }
    void goBack() { page_->goBack(); }
    void goForward() { page_->goForward(); }
    bool isLoading() const { return page_->isLoading(); }

    // The result as text; "" when the script throws or gives undefined/null.
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
    // The current page's script context (the platform's key path
    // "documentView.webView.mainFrame.javaScriptContext"); a new one per page.
    std::shared_ptr<ScriptContext> javaScriptContext() const { return page_->context(); }

    // The current page's request and address.
    const net::HTTPRequest& request() const { return page_->request(); }
    const std::string& currentURL() const { return page_->url(); }
    const std::string& title() const { return page_->title(); }

    // Estimated progress of the current load, 0…1, reported on every change.
    double estimatedProgress() const { return page_->estimatedProgress(); }
    void setProgressHandler(std::function<void(double)> handler) { progressHandler_ = std::move(handler); }

    void setLoader(std::shared_ptr<ResourceLoader> loader) { page_->setLoader(std::move(loader)); }
    WebPage& page() { return *page_; }

private:
    WebView() = default;
    void attach();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<WebPage> page_;
    std::function<void(double)> progressHandler_;
    double reportedProgress_ = 0;
};

} // namespace web
