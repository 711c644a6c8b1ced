#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/CookieStore.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/WKWebView.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/web/QVMProgressFade.h"

class QVMWebPageView;
namespace ui {
class ProgressView;
}

// The WebKit-based page host: its page request carries the service header
// ("abc"), the "api" marker "h5", the H5 header fields and the four session
// cookies, but only for a page of the API host; it installs no bridge, ignores
// the page's "funId" messages and answers script panels with fixed texts.
class QVMWKWebViewController : public QVMBaseViewController,
                               public web::WKNavigationDelegate,
                               public web::WKUIDelegate {
    FND_CLASS(QVMWKWebViewController, QVMBaseViewController)

public:
    // The service header's value: a 32-character text agreed with the service.
    static constexpr const char* kServiceHeaderSetting = "qvm.h5ServiceHeader";
    static constexpr const char* kDefaultServiceHeader = "7d3f9b2a6c1e4058b9a7e2d4c6f8a1b3";
    static constexpr const char* kMessageHandlerName = "funId";
    static constexpr double kMinimumFontSize = 10;
    static constexpr double kProgressFadeDuration = 0.5;

    static std::shared_ptr<QVMWKWebViewController> initWithString(const std::string& url);
    QVMWKWebViewController() = default;

    static std::string serviceHeader();

    std::shared_ptr<web::WKWebView> webView;
    // The page address (the agreement page: the HTML text itself).
    std::string url;
    // Shows the load progress when a screen sets one; none by default.
    std::shared_ptr<ui::ProgressView> progressView;

    // With an access token: registers the web user agent (never the token).
    void addUserAgent();
    // The page request of `url`: the fields of a service page for the API host
    // (kept off any redirect to another origin), none for another host.
    net::HTTPRequest pageRequest() const;
    // Adds the "Cookie" field of the four session cookies when all are set.
    static void storeCookies(net::HTTPRequest& request);
    static std::optional<std::vector<net::Cookie>> getCookies();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void observeValueForKeyPath(const std::string& keyPath);

    void decidePolicyForNavigationAction(web::WKWebView&, const web::WKNavigationAction&,
                                         std::function<void(web::WKNavigationActionPolicy)> decisionHandler) override;
    void decidePolicyForNavigationResponse(
        web::WKWebView&, const web::WKNavigationResponse& response,
        std::function<void(web::WKNavigationResponsePolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(web::WKWebView&, const web::WKNavigation&) override;
    void didReceiveServerRedirectForProvisionalNavigation(web::WKWebView&, const web::WKNavigation&) override;
    void didCommitNavigation(web::WKWebView&, const web::WKNavigation&) override;
    void didFinishNavigation(web::WKWebView&, const web::WKNavigation&) override;
    void didFailProvisionalNavigation(web::WKWebView&, const web::WKNavigation&, const fnd::Error&) override;
    void didFailNavigation(web::WKWebView&, const web::WKNavigation&, const fnd::Error&) override;

    void runJavaScriptAlertPanelWithMessage(web::WKWebView&, const std::string& message, const web::WKFrameInfo&,
                                            std::function<void()> completionHandler) override;
    void runJavaScriptConfirmPanelWithMessage(web::WKWebView&, const std::string& message, const web::WKFrameInfo&,
                                              std::function<void(bool)> completionHandler) override;
    void runJavaScriptTextInputPanelWithPrompt(
        web::WKWebView&, const std::string& prompt, const std::string& defaultText, const web::WKFrameInfo&,
        std::function<void(std::optional<std::string>)> completionHandler) override;
    // userContentController:didReceiveScriptMessage: (messages are ignored).
    void didReceiveScriptMessage(const web::WKScriptMessage& message);

    void goback();
    void gofarward();

protected:
    // The web view's place in the view tree.
    std::shared_ptr<QVMWebPageView> addPageView(const ui::Rect& frame);
    // Loads the host's page into webView (the retry of the error state too).
    virtual void loadPage();

private:
    // Where the engine cannot run or the page's process ended, the page
    // shows the network error with its retry; other failures only log.
    void showFailure(const fnd::Error& error);

    std::shared_ptr<QVMWebPageView> pageView_;
    std::vector<std::shared_ptr<web::WKObservation>> observations_;
    QVMProgressFade progressFade_;
};
