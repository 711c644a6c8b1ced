/*
 * Hosts an H5 page in a web view. viewDidLoad builds the page view, loads `url` through the header
 * request, and attaches the progress tracker and the progress bar. The web view delegate methods
 * do the rest: they send the login and cert paths to native screens and reload afterwards, reset
 * per-page state and register the script bridge on each finished load of a service page, and show
 * an error state with a retry on failure. Bridge commands set flags here and store page callbacks
 * in BridgeObject, which back, share and share-result handling read later. Back on a 208 page is
 * asynchronous: backQuestion_ numbers each question, and backAnswer_ holds the pending
 * continuation until answerBack runs it once.
 */
#include "shell/web/QVMBaseWebViewController.h"

#include <any>
#include <utility>

#include <nlohmann/json.hpp>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMHostCheck.h"
#include "core/network/UIDevice+UserAgent.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressView.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/URLCache.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WebURL.h"
#include "shell/share/UMShare.h"
#include "shell/web/BridgeObject.h"
#include "shell/web/QVMWebPageView.h"

FND_REGISTER_CLASS(QVMBaseWebViewController);

namespace {

// Background of the page view, read by colorWithHEX as an RGB hex value.
constexpr uint32_t kWebBackground = 0xF2F2F2;

// Trims spaces and tabs from both ends.
std::string trimSpacesAndTabs(const std::string& s) {
    // Example: "  a b\t" gives first 2 and last 4, so substr(2, 3) is "a b"; a string of only
    // blanks returns "" at the npos check.
    auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// A value of the page's share object as text: text as it is, a number as its text.
std::string textOf(const nlohmann::json& object, const char* key) {
    // Example: {"img": 5} gives "5" through dump, and {"img": "x"} gives "x"; a missing key, a
    // bool, null, an array or an object all give "".
    auto it = object.find(key);
    if (it == object.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number()) return it->dump();
    return {};
}

// Matches anywhere in the address, so a path in a query string or fragment counts too.
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

} // namespace

std::shared_ptr<QVMBaseWebViewController> QVMBaseWebViewController::initWithString(const std::string& url) {
    auto page = std::make_shared<QVMBaseWebViewController>();
    page->url = url;
    return page;
}

// Sets the process-wide web user agent each time a host is built, before any web view of it loads.
QVMBaseWebViewController::QVMBaseWebViewController() { web::setUserAgent(kWebUserAgent); }

// Empties the whole shared URL cache, not only this page's responses.
QVMBaseWebViewController::~QVMBaseWebViewController() { web::URLCache::removeAllCachedResponses(); }

std::shared_ptr<web::WebView> QVMBaseWebViewController::webView() {
    if (!webView_) {
        webView_ = web::WebView::create();
        // The delegate is held weakly, so the web view does not keep its host alive; webSelf needs
        // the host to be owned by a shared_ptr.
        webView_->setDelegate(std::weak_ptr<web::WebViewDelegate>(webSelf()));
    }
    return webView_;
}

std::shared_ptr<QVMWebPageView> QVMBaseWebViewController::webPageView() {
    if (!webPageView_) {
        // Sized to the view's bounds when first read, so reading it before viewDidLoad loads the
        // view; it stretches only in height.
        webPageView_ = QVMWebPageView::create(view()->bounds());
        webPageView_->setAutoresizingMask(ui::FlexibleHeight);
        std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
        // The page view asks for the engine view through this provider and gets null once the host
        // is gone or before its web view exists.
        webPageView_->showEngine([weak]() -> web::EngineView* {
            auto host = weak.lock();
            return host && host->webView_ ? host->webView_->engineView() : nullptr;
        });
    }
    return webPageView_;
}

QVMBaseWebViewController::ItemPtr QVMBaseWebViewController::sharedButtonItem() {
    if (!sharedButtonItem_) {
        std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
        // The tap reaches sharedItemClick through the weak capture, so the item does not keep the
        // host alive.
        sharedButtonItem_ = ui::BarButtonItem::initWithImage(
            gfx::Image::named("shareicon"), ui::BarButtonItemStyle::Plain, self(), "sharedItemClick",
            [weak](ui::BarButtonItem&) {
                if (auto host = weak.lock()) host->sharedItemClick();
            });
    }
    return sharedButtonItem_;
}

net::HTTPRequest QVMBaseWebViewController::doWithHeader() const {
    net::HTTPRequest request;
    request.url = url;
    request.timeout = kRequestTimeout;
    // Header fields are set first and then limitHeadersToServiceHost trims them, so the trimming
    // sees every field the user agent dictionary added.
    for (const auto& [key, value] : ext::dictionaryForH5UserAgent()) request.headers.set(key, value);
    QVMHostCheck::limitHeadersToServiceHost(request);
    return request;
}

// Reloads the current `url`, which shouldStartLoadWithRequest moves to the last service page that
// started loading.
void QVMBaseWebViewController::reloadWithHeader() { webView()->loadRequest(doWithHeader()); }

// --- life cycle

void QVMBaseWebViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    auto page = webPageView();
    page->setFrame(view()->bounds());
    view()->addSubview(page);
    page->setBackgroundColor(ext::colorWithHEX(kWebBackground));
    navigationItem()->setHidesBackButton(true);

    // Trimmed before logging and loading, so stray spaces or tabs around the address never reach
    // the request.
    url = trimSpacesAndTabs(url);
    fnd::logf("##### web url:\n%s\n", url.c_str());
    auto web = webView();
    web->loadRequest(doWithHeader());

    progressProxy_ = web::WebViewProgress::create();
    progressProxy_->attach(*web);
    // The progress proxy passes the web view's delegate calls on to the host and reports progress
    // to updateProgress.
    progressProxy_->setWebViewProxyDelegate(std::weak_ptr<web::WebViewDelegate>(webSelf()));
    progressProxy_->setProgressDelegate(std::weak_ptr<web::WebViewProgressDelegate>(webSelf()));
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    web->setDrawnHandler([weak] {
        auto host = weak.lock();
        // std::exchange clears the flag as it reads it, so one pending title is set only once, on
        // the first draw after updateProgress asked for it.
        if (!host || !std::exchange(host->titleAwaitsDraw_, false)) return;
        host->setTitle(host->webView()->stringByEvaluatingJavaScriptFromString("document.title"));
    });
    auto nav = navigationController();
    // Without a navigation controller the standard bar height and the view's width are used
    // instead.
    const double barHeight = nav ? nav->navigationBar()->frame().height() : ui::NavigationBar::kHeight;
    const double barWidth = nav ? nav->navigationBar()->frame().width() : view()->bounds().width();
    // The bar sits just under the navigation bar: with a 44-point bar its frame starts at y 44 and
    // is 3 points high.
    progressView_ = ui::ProgressView::create(ui::Rect(0, barHeight, barWidth, kProgressBarHeight));
    progressView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    // Only the loaded part shows: no track across the bar.
    progressView_->setTrackTintColor(ui::Color::clearColor());

    // Once per host, after its first request: later loads keep what pages set.
    net::CookieStore::shared()->deleteAllCookies();
}

void QVMBaseWebViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    // Added on appear and removed on disappear, so the bar never shows over other screens on the
    // same navigation controller.
    if (auto nav = navigationController(); nav && progressView_) nav->navigationBar()->addSubview(progressView_);
}

void QVMBaseWebViewController::viewWillDisappear(bool animated) {
    QVMBaseViewController::viewWillDisappear(animated);
    if (progressView_) progressView_->removeFromSuperview();
}

// --- web view delegate

bool QVMBaseWebViewController::shouldStartLoadWithRequest(web::WebView&, const net::HTTPRequest& request,
                                                          web::NavigationType) {
    const std::string& address = request.url;
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    // After the native step the page loads again, with the new session.
    auto reload = [weak] {
        auto host = weak.lock();
        if (!host) return;
        host->dismissViewControllerAnimated(true);
        host->reloadWithHeader();
    };
    // The login path is checked before the cert path; returning false cancels the web load, and
    // the native screen takes over.
    if (contains(address, kLoginPath)) {
        // Cancelling login does nothing, so the page stays as it was.
        showH5LoginViewController(reload, [] {});
        return false;
    }
    if (contains(address, kCertPath)) {
        // Cancelling the cert screen only dismisses it, without a reload.
        showUserCertDo(reload, [weak] {
            if (auto host = weak.lock()) host->dismissViewControllerAnimated(true);
        });
        return false;
    }
    // Only service addresses become `url`, so a reload or retry never goes to another host's page.
    if (QVMHostCheck::isServiceURL(address)) url = address;
    return true;
}

// A retry's new load takes the error state view away.
void QVMBaseWebViewController::webViewDidStartLoad(web::WebView&) { removeLoadingStateView(); }

void QVMBaseWebViewController::forgetPage() {
    // Flags and items set by the last page's commands 207, 208, hide-back and share do not carry
    // over to the next page.
    canBackApp = false;
    is208 = false;
    showLeftItems();
    hideSharedItem();
    BridgeObject::sharedBridge()->clearAll();
}

namespace {

// Shows the title both on the navigation bar and in the page view together with its address.
void showTitle(QVMBaseWebViewController& host, const std::string& title, const std::string& address) {
    host.navigationItem()->setTitle(title);
    host.webPageView()->showPage(title, address);
}

} // namespace

void QVMBaseWebViewController::webViewDidFinishLoad(web::WebView& web) {
    // A title still waiting for a draw would be older than the one taken here, so it is dropped.
    titleAwaitsDraw_ = false;
    forgetPage();
    context_ = web.javaScriptContext();
    const std::string title = web.stringByEvaluatingJavaScriptFromString("document.title");
    // The bridge only for the service's own pages.
    if (context_ && QVMHostCheck::isServiceURL(web.currentURL())) {
        // Registered before the ready script runs, so the page's ready handler already finds
        // jsCallNative.
        QVMJSBridge::registJSCallback(*context_, std::weak_ptr<QVMJSBridgeDelegate>(webSelf()));
        // The title the ready script leaves is the page's title.
        std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
        // Captures the title read at finish; only a different title after the ready script
        // replaces the one shown.
        auto ready = [weak, title] {
            auto host = weak.lock();
            auto page = host ? host->webView() : nullptr;
            if (!page) return;
            const std::string now = page->stringByEvaluatingJavaScriptFromString("document.title");
            if (now != title) showTitle(*host, now, page->currentURL());
        };
        // Exposes the bridge object with jsCallNative and the property ios set to 1 to the page at
        // its current address, then runs the ready script.
        web.exposeScriptObject(QVMJSBridge::kObjectName, {"jsCallNative"}, {{"ios", 1}}, web.currentURL(),
                               kBridgeReadyScript, std::move(ready));
    }
    // Shown at once; the ready callback may replace it later.
    showTitle(*this, title, web.currentURL());
}

void QVMBaseWebViewController::didFailLoadWithError(web::WebView&, const fnd::Error& error) {
    // Loads interrupted by a policy change show no error state.
    if (error.code == web::kFrameLoadInterruptedByPolicyChange) return;
    if (error.domain == web::kWebKitErrorDomain && error.code == web::kWebProcessTerminated) {
        // The page is gone with its process: what it handed over answers
        // nothing, a question out to it is settled as absent, and what it hid
        // or added to the bar goes with it.
        forgetPage();
        // Settles a pending back question as leave; without one answerBack does nothing.
        answerBack(true);
    }
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    // Error state 1 over the page view's frame; its retry reloads with the header request.
    showLoadingStateView(1, webPageView()->frame(), [weak] {
        if (auto host = weak.lock()) host->reloadWithHeader();
    });
}

void QVMBaseWebViewController::updateProgress(web::WebViewProgress&, float progress) {
    showProgress(progress);
    // The title of a page not shown yet waits for its pixels: never over the last page.
    titleAwaitsDraw_ = !webView()->drawn();
    // Once the page has drawn, the title is read at once; otherwise the drawn handler reads it.
    if (!titleAwaitsDraw_) setTitle(webView()->stringByEvaluatingJavaScriptFromString("document.title"));
}

void QVMBaseWebViewController::showProgress(float progress) {
    auto bar = progressView_;
    if (!bar) return;
    // Below 1 the bar shows at full opacity and animates to the new value.
    if (progress < 1) {
        // A new load: a fade still running from the last one stops here.
        progressFade_.stop();
        bar->setAlpha(1);
        bar->setProgress(progress, true);
        return;
    }
    // At 1 the bar fills, fades after kProgressFadeDelay over kProgressFadeDuration, and is then
    // set back to 0 for the next load.
    bar->setProgress(1, true);
    // Filled to the end first, then faded out; empty for the next load.
    std::weak_ptr<ui::ProgressView> weak = bar;
    progressFade_.start(bar, kProgressFadeDelay, kProgressFadeDuration, [weak] {
        if (auto b = weak.lock()) b->setProgress(0);
    });
}

// --- back rules

void QVMBaseWebViewController::askPageToGoBack(std::function<void(bool)> then) {
    // A callback that is not a function settles the question as false at once, so back stays on
    // the page.
    const web::ScriptValue callback = BridgeObject::sharedBridge()->call208JSValue();
    if (!callback.isFunction()) return then(false);
    // Each question gets a new number; an answer carrying an older number, for example 3 after
    // question 4 began, is dropped.
    const uint64_t question = ++backQuestion_;
    // Stored until answerBack runs it; askingPage reports true meanwhile.
    backAnswer_ = std::move(then);
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    // The page gets kPageAnswerSeconds to answer; a value that converts to true lets back go on,
    // so 0 or false keeps the page.
    webView()->callPageFunction(callback, nlohmann::json::array({kCallbackArgument}), kPageAnswerSeconds,
                                [weak, question](const std::optional<web::ScriptResult>& result) {
                                    auto host = weak.lock();
                                    if (!host || question != host->backQuestion_) return;
                                    // A page gone with its process holds nothing back.
                                    host->answerBack(!result || (result->ok() && result->value.toBoolean()));
                                });
}

void QVMBaseWebViewController::answerBack(bool leave) {
    // Cleared before it is called, so the continuation sees askingPage false and may ask again.
    if (auto then = std::exchange(backAnswer_, nullptr)) then(leave);
}

void QVMBaseWebViewController::leftButtonClick() {
    // The page is being asked already: the answer decides.
    if (askingPage()) return;
    auto web = webView();
    auto nav = navigationController();
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    // From the launch advert, back goes through page history and then posts the notification that
    // moves on to the tab screen.
    if (fromVC == QVMWebFromLaunchAdvert) {
        if (web->canGoBack()) web->goBack();
        else fnd::NotificationCenter::defaultCenter()->post(kAdvertToTabbarNotification);
        return;
    }
    // From a scan, back goes through page history and then pops to the root.
    if (fromVC == QVMWebFromScan) {
        if (web->canGoBack()) web->goBack();
        else if (nav) nav->popToRootViewControllerAnimated(true);
        return;
    }
    // With page history, 207 pops to the root over the history, 208 asks the page first, and other
    // pages simply go back.
    if (web->canGoBack()) {
        if (canBackApp) {
            if (nav) nav->popToRootViewControllerAnimated(true);
        } else if (is208) {
            askPageToGoBack([weak](bool leave) {
                auto host = weak.lock();
                if (host && leave) host->webView()->goBack();
            });
        } else {
            web->goBack();
        }
        // After any back step with history the close item appears next to the back item.
        showH5LeftItemButton();
        return;
    }
    // With webViewFromVC 1 the host is dismissed, and the pop below still follows.
    if (webViewFromVC == 1) dismissViewControllerAnimated(true);
    auto pop = [weak] {
        auto host = weak.lock();
        if (auto nav = host ? host->navigationController() : nullptr) nav->popViewControllerAnimated(true);
    };
    // Without 208 the pop happens at once; with it, only after the page lets back go on.
    if (!is208) return pop();
    askPageToGoBack([pop](bool leave) {
        if (leave) pop();
    });
}

void QVMBaseWebViewController::leftSecondButtonClick() {
    // The close item leaves every web page at once by popping to the root.
    if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void QVMBaseWebViewController::closeItem() {
    // Built once and reused, so repeated calls keep the same item.
    if (closeItem_) return;
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    closeItem_ = ui::BarButtonItem::initWithImage(gfx::Image::named("closed"), ui::BarButtonItemStyle::Plain, self(),
                                                  "leftSecondButtonClick", [weak](ui::BarButtonItem&) {
                                                      if (auto host = weak.lock()) host->leftSecondButtonClick();
                                                  });
}

void QVMBaseWebViewController::showH5LeftItemButton() {
    closeItem();
    auto item = navigationItem();
    std::vector<ItemPtr> items;
    // The back item stays first and close goes second, for example [back] becomes [back, close];
    // the close item itself is skipped so it never appears twice.
    if (auto back = item->leftBarButtonItem(); back && back != closeItem_) items.push_back(back);
    items.push_back(closeItem_);
    item->setLeftBarButtonItems(items);
}

void QVMBaseWebViewController::hideLeftItems() {
    auto item = navigationItem();
    // Saved for showLeftItems; both the single item and the array are cleared so nothing stays on
    // the left.
    leftItemsArray_ = item->leftBarButtonItems();
    item->setLeftBarButtonItem(nullptr);
    item->setLeftBarButtonItems({});
}

void QVMBaseWebViewController::showLeftItems() {
    // Restores only what hideLeftItems saved, and only once; a page that hid nothing leaves the
    // items as they are.
    if (!leftItemsArray_) return;
    navigationItem()->setLeftBarButtonItems(*leftItemsArray_);
    leftItemsArray_.reset();
}

// --- share

void QVMBaseWebViewController::showSharedItem() { navigationItem()->setRightBarButtonItem(sharedButtonItem()); }

// Removes whichever right item is set, not only the share item.
void QVMBaseWebViewController::hideSharedItem() { navigationItem()->setRightBarButtonItem(nullptr); }

void QVMBaseWebViewController::sharedItemClick() {
    const web::ScriptValue callback = BridgeObject::sharedBridge()->callShareValue();
    // The page's share callback gets "default"; without a function the tap does nothing.
    if (callback.isFunction()) callback.callWithJSON(nlohmann::json::array({kCallbackArgument}));
}

void QVMBaseWebViewController::shareWithUM(const nlohmann::json& share) {
    const std::string img = textOf(share, "img");
    // The waiting view stays until shareWithUMDictionary dismisses it.
    showWaitingWithText(std::nullopt);
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    auto fetched = [weak, share](gfx::ImagePtr image) {
        // A missing or undecodable picture falls back to the "logo" image; the share panel follows
        // kShareDelay later.
        if (!image) image = gfx::Image::named("logo");
        fnd::MainQueue::after(kShareDelay, [weak, share, image] {
            if (auto host = weak.lock()) host->shareWithUMDictionary(share, image);
        });
    };
    if (!web::isLoadableURL(img)) {
        // Goes through the main queue even without a fetch, so both paths reach the share the same
        // way.
        fnd::MainQueue::async([fetched] { fetched(nullptr); });
        return;
    }
    net::HTTPRequest request;
    request.url = img;
    net::HTTPClient::shared()->send(request, [fetched](const net::HTTPResponse& response,
                                                       const std::optional<fnd::Error>& error) {
        gfx::ImagePtr image;
        // Only a 2xx answer with a body is decoded; anything else goes on without a picture.
        if (!error && response.statusCode >= 200 && response.statusCode < 300 && !response.body.empty())
            image = gfx::Image::decode(response.body);
        fetched(image);
    });
}

void QVMBaseWebViewController::shareWithUMDictionary(const nlohmann::json& share, gfx::ImagePtr image) {
    dismissWait();
    // Missing keys share as empty text.
    UMShare::sharedUMObject()->sharedToURL(textOf(share, "url"), textOf(share, "title"),
                                           std::weak_ptr<const void>(webSelf()), std::move(image),
                                           textOf(share, "desc"));
}

void QVMBaseWebViewController::openShareBack() {
    // A host observes the share result once; later 212 commands only replace the stored callback.
    if (shareObserver_.isActive()) return;
    std::weak_ptr<QVMBaseWebViewController> weak = webSelf();
    shareObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        UMShare::kSharedCallBackNotification, [weak](const fnd::Notification& n) {
            if (auto host = weak.lock()) host->shareCallBack(n);
        });
}

void QVMBaseWebViewController::shareCallBack(const fnd::Notification& notification) {
    const web::ScriptValue callback = BridgeObject::sharedBridge()->shareCallBackValue();
    if (!callback.isFunction()) return;
    // Only an int code is passed on; any other object, or none, is ignored.
    const int* code = std::any_cast<int>(&notification.object);
    if (!code) return;
    callback.callWithJSON(nlohmann::json::array({*code}));
}

// --- other commands

void QVMBaseWebViewController::exitWebView() {
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    // From the top down, pops to the nearest controller that is not a web host: [home, webA, webB]
    // returns to home; a stack of only web hosts stays as it is.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (!(*it)->isKindOfClass(QVMBaseWebViewController::classInfo())) {
            nav->popToViewController(*it, true);
            return;
        }
    }
}

void QVMBaseWebViewController::setNavigationTitle(const std::string& title) {
    // A page's title of an earlier progress update does not replace it.
    titleAwaitsDraw_ = false;
    navigationItem()->setTitle(title);
}
