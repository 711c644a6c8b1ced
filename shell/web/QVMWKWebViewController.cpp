/*
 * Hosts one web page. viewDidLoad builds a web view whose message handler, delegates and key-path
 * observers all reach back to the host weakly, wraps it in a QVMWebPageView and loads
 * pageRequest(). Observed changes update the title and the optional progress bar, and start the
 * bar's fade once loading stops. Navigation failures go through showFailure, whose retry calls
 * loadPage again. Script alert, confirm and prompt panels get fixed-text alerts whose handler is
 * completed by an action or, when presenting fails, at once.
 */
#include "shell/web/QVMWKWebViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/network/QVMHostCheck.h"
#include "core/network/QVMSONRequestSerializer.h"
#include "core/network/UIDevice+UserAgent.h"
#include "core/session/QVMUser.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/web/UserAgent.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/web/QVMWebPageView.h"

FND_REGISTER_CLASS(QVMWKWebViewController);

namespace {

constexpr uint32_t kWebBackground = 0x37434F;

// The user content controller keeps its handlers; this one keeps the host
// only weakly, so a host is freed when its screen goes.
class WeakMessageHandler : public web::WKScriptMessageHandler {
public:
    explicit WeakMessageHandler(std::weak_ptr<QVMWKWebViewController> host) : host_(std::move(host)) {}
    void didReceiveScriptMessage(web::WKUserContentController&, const web::WKScriptMessage& message) override {
        if (auto host = host_.lock()) host->didReceiveScriptMessage(message);
    }

private:
    std::weak_ptr<QVMWKWebViewController> host_;
};

// The engine page of a web view that runs on the engine (null otherwise).
template <class View>
web::EngineView* engineOf(View& view) {
    // This is chosen at compile time: a view type without engineView() yields null rather than
    // failing to build.
    if constexpr (requires { view.engineView(); }) return view.engineView();
    else return nullptr;
}

} // namespace

// This only records the URL and the user agent; the web view itself is made in viewDidLoad, so url
// can still change until the view loads.
std::shared_ptr<QVMWKWebViewController> QVMWKWebViewController::initWithString(const std::string& url) {
    auto host = std::make_shared<QVMWKWebViewController>();
    host->url = url;
    host->addUserAgent();
    return host;
}

std::string QVMWKWebViewController::serviceHeader() {
    // The value is read from settings on each call, with kDefaultServiceHeader when no setting is
    // stored.
    return fnd::Settings::shared()->string(kServiceHeaderSetting, kDefaultServiceHeader);
}

void QVMWKWebViewController::addUserAgent() {
    auto token = QVMUser::sharedUser()->accessToken();
    // Without a token, or with an empty one, the user agent is left as it was.
    if (!token || token->empty()) return;
    web::setUserAgent(QVMBaseWebViewController::kWebUserAgent);
}

std::optional<std::vector<net::Cookie>> QVMWKWebViewController::getCookies() {
    return QVMSONRequestSerializer::getCookies();
}

void QVMWKWebViewController::storeCookies(net::HTTPRequest& request) {
    // With no cookie set, the request gets no Cookie field at all rather than an empty one.
    if (auto cookies = getCookies())
        request.headers.add("Cookie", QVMSONRequestSerializer::cookieHeaderValue(*cookies));
}

net::HTTPRequest QVMWKWebViewController::pageRequest() const {
    net::HTTPRequest request;
    request.url = url;
    request.headers.add("abc", serviceHeader());
    request.headers.add("api", "h5");
    // These fields use set rather than add, so a key here replaces a same-named field added above.
    for (const auto& [key, value] : ext::dictionaryForH5UserAgent()) request.headers.set(key, value);
    storeCookies(request);
    // This runs last, so the host check covers every field added above, cookies included.
    QVMHostCheck::limitHeadersToServiceHost(request);
    return request;
}

std::shared_ptr<QVMWebPageView> QVMWKWebViewController::addPageView(const ui::Rect& frame) {
    auto page = QVMWebPageView::create(frame);
    // The web view gets the frame's size in whole points; the cast drops fractions, so a width of
    // 375.5 becomes 375.
    if (webView) webView->setFrameSize(static_cast<int>(frame.size.width), static_cast<int>(frame.size.height));
    view()->addSubview(page);
    pageView_ = page;
    // The web view of the moment: a host that replaces it adds a new page view.
    std::weak_ptr<web::WKWebView> shown = webView;
    // The page view gets a lookup, not the engine itself. It finds the engine on each call and
    // yields null once the web view is freed or has no engine.
    page->showEngine([shown]() -> web::EngineView* {
        auto web = shown.lock();
        return web ? engineOf(*web) : nullptr;
    });
    return page;
}

void QVMWKWebViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    // The concrete shared pointer lets the weak message handler, the delegates and the observers
    // refer to this host.
    auto self = std::static_pointer_cast<QVMWKWebViewController>(this->self());
    web::WKWebViewConfiguration configuration;
    configuration.preferences.minimumFontSize = kMinimumFontSize;
    configuration.preferences.javaScriptEnabled = true;
    configuration.preferences.javaScriptCanOpenWindowsAutomatically = false;
    // The handler is registered on the configuration before the web view is created from it.
    configuration.userContentController->addScriptMessageHandler(std::make_shared<WeakMessageHandler>(self),
                                                                 kMessageHandlerName);
    webView = web::WKWebView::create(configuration);
    const ui::Size screen = gfx::Screen::main()->size();
    // The first frame is the full screen size, not the view's bounds.
    addPageView(ui::Rect(0, 0, screen.width, screen.height))->setBackgroundColor(ext::colorWithHEX(kWebBackground));
    // The delegates are set before the first load, so its navigation events and any failure reach
    // this host.
    webView->setNavigationDelegate(std::weak_ptr<web::WKNavigationDelegate>(self));
    webView->setUIDelegate(std::weak_ptr<web::WKUIDelegate>(self));
    // The qualified call makes the first load use this class's loadPage even in a subclass that
    // overrides it; the retry in showFailure uses the virtual call.
    QVMWKWebViewController::loadPage();

    std::weak_ptr<QVMWKWebViewController> weak = self;
    for (const char* keyPath : {"loading", "title", "estimatedProgress"}) {
        // Each observation is kept in observations_. Its callback passes the key path on only
        // while the host is alive.
        observations_.push_back(webView->observe(keyPath, [weak, path = std::string(keyPath)] {
            if (auto host = weak.lock()) host->observeValueForKeyPath(path);
        }));
    }
}

void QVMWKWebViewController::loadPage() {
    if (webView) webView->loadRequest(pageRequest());
}

void QVMWKWebViewController::viewDidDisappear(bool animated) {
    QVMBaseViewController::viewDidDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void QVMWKWebViewController::observeValueForKeyPath(const std::string& keyPath) {
    if (!webView) return;
    // Title and progress are handled per key path, but the loading test below runs on every
    // change. A late title or progress change after loading ends can therefore also start the
    // fade.
    if (keyPath == "title") setTitle(webView->title());
    if (keyPath == "estimatedProgress" && progressView)
        progressView->setProgress(static_cast<float>(webView->estimatedProgress()), false);
    if (!webView->isLoading() && progressView) {
        // Seen going: a fade on its way goes on, and a bar already gone stays so.
        if (!progressFade_.running() && progressView->alpha() > 0)
            progressFade_.start(progressView, 0, kProgressFadeDuration);
    }
}

// --- navigation

void QVMWKWebViewController::decidePolicyForNavigationAction(
    web::WKWebView&, const web::WKNavigationAction&, std::function<void(web::WKNavigationActionPolicy)> decisionHandler) {
    // Every navigation action is allowed, whatever its host.
    decisionHandler(web::WKNavigationActionPolicy::Allow);
}

void QVMWKWebViewController::decidePolicyForNavigationResponse(
    web::WKWebView&, const web::WKNavigationResponse& response,
    std::function<void(web::WKNavigationResponsePolicy)> decisionHandler) {
    // This is a substring test on the whole response URL, so a query or path that merely contains
    // the login path also cancels the response.
    if (response.url().find(QVMBaseWebViewController::kLoginPath) != std::string::npos)
        decisionHandler(web::WKNavigationResponsePolicy::Cancel);
    else
        decisionHandler(web::WKNavigationResponsePolicy::Allow);
}

void QVMWKWebViewController::didStartProvisionalNavigation(web::WKWebView&, const web::WKNavigation&) {
    fnd::logf("%s", __func__);
    // A new navigation removes any error state left by an earlier failure.
    removeLoadingStateView();
}

void QVMWKWebViewController::didReceiveServerRedirectForProvisionalNavigation(web::WKWebView&,
                                                                              const web::WKNavigation&) {
    fnd::logf("%s", __func__);
}

void QVMWKWebViewController::didCommitNavigation(web::WKWebView&, const web::WKNavigation&) {
    fnd::logf("%s", __func__);
}

void QVMWKWebViewController::didFinishNavigation(web::WKWebView&, const web::WKNavigation&) {
    fnd::logf("%s", __func__);
}

void QVMWKWebViewController::didFailProvisionalNavigation(web::WKWebView&, const web::WKNavigation&,
                                                          const fnd::Error& error) {
    fnd::logf("%s", __func__);
    showFailure(error);
}

void QVMWKWebViewController::didFailNavigation(web::WKWebView&, const web::WKNavigation&, const fnd::Error& error) {
    showFailure(error);
}

void QVMWKWebViewController::showFailure(const fnd::Error& error) {
    // A terminated web process always shows the error state. Other errors show it only when there
    // is no web view or it has no engine view.
    const bool ended = error.domain == web::kWebKitErrorDomain && error.code == web::kWebProcessTerminated;
    if (!ended && webView && webView->engineView()) return;
    std::weak_ptr<QVMWKWebViewController> weak = std::static_pointer_cast<QVMWKWebViewController>(self());
    // The state view covers the page view's frame, or the host's bounds before a page view exists.
    // Its retry holds the host weakly.
    showLoadingStateView(1, pageView_ ? pageView_->frame() : view()->bounds(), [weak] {
        if (auto host = weak.lock()) host->loadPage();
    });
}

void QVMWKWebViewController::didReceiveScriptMessage(const web::WKScriptMessage& message) {
    // Pages may post under "funId"; the client has nothing to do with them.
    if (message.name() == kMessageHandlerName) return;
}

// --- script panels: fixed texts; the page's own text only goes to the log

void QVMWKWebViewController::runJavaScriptAlertPanelWithMessage(web::WKWebView&, const std::string& message,
                                                                const web::WKFrameInfo&,
                                                                std::function<void()> completionHandler) {
    fnd::logf("%s", message.c_str());
    auto alert = ui::AlertController::create("alert", "JS调用alert", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default,
                                             [completionHandler](ui::AlertAction&) { completionHandler(); }));
    // If presenting fails, the handler is called at once, so the page's script is not left
    // waiting.
    if (!presentViewController(alert, true)) completionHandler();
}

void QVMWKWebViewController::runJavaScriptConfirmPanelWithMessage(web::WKWebView&, const std::string& message,
                                                                  const web::WKFrameInfo&,
                                                                  std::function<void(bool)> completionHandler) {
    fnd::logf("%s", message.c_str());
    auto alert = ui::AlertController::create("confirm", "JS调用confirm", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default,
                                             [completionHandler](ui::AlertAction&) { completionHandler(true); }));
    alert->addAction(ui::AlertAction::create("取消", ui::AlertActionStyle::Cancel,
                                             [completionHandler](ui::AlertAction&) { completionHandler(false); }));
    // A failed presentation answers false, as Cancel would.
    if (!presentViewController(alert, true)) completionHandler(false);
}

void QVMWKWebViewController::runJavaScriptTextInputPanelWithPrompt(
    web::WKWebView&, const std::string& prompt, const std::string&, const web::WKFrameInfo&,
    std::function<void(std::optional<std::string>)> completionHandler) {
    fnd::logf("%s", prompt.c_str());
    auto alert = ui::AlertController::create("textinput", "JS调用输入框", ui::AlertControllerStyle::Alert);
    alert->addTextFieldWithConfigurationHandler([](ui::TextField& field) { field.setTextColor(ui::Color::redColor()); });
    std::weak_ptr<ui::AlertController> weakAlert = alert;
    alert->addAction(ui::AlertAction::create("确定", ui::AlertActionStyle::Default,
                                             [completionHandler, weakAlert](ui::AlertAction&) {
                                                 auto a = weakAlert.lock();
                                                 // If the alert is gone or has no field, OK answers
                                                 // an empty text, whereas a failed presentation
                                                 // answers no text at all.
                                                 if (a && !a->textFields().empty())
                                                     completionHandler(a->textFields().front()->text());
                                                 else
                                                     completionHandler(std::string());
                                             }));
    if (!presentViewController(alert, true)) completionHandler(std::nullopt);
}

void QVMWKWebViewController::goback() {
    // This does nothing at the start of history or without a web view.
    if (webView && webView->canGoBack()) webView->goBack();
}

void QVMWKWebViewController::gofarward() {
    // This does nothing at the end of history or without a web view.
    if (webView && webView->canGoForward()) webView->goForward();
}
