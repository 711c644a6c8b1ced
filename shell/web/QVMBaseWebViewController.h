#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/net/HTTPMessage.h"
#include "platform/ui/ProgressView.h"
#include "platform/web/WebView.h"
#include "platform/web/WebViewProgress.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/web/QVMJSBridge.h"
#include "shell/web/QVMProgressFade.h"

class QVMWebPageView;
namespace ui {
class BarButtonItem;
class ProgressView;
} // namespace ui
namespace web {
class ScriptContext;
}

// Who opened a page host (fromVC); 0 for ordinary pages.
enum QVMWebFrom : long {
    QVMWebFromLaunchAdvert = 7,
    QVMWebFromScan = 8,
};

// The H5 page host: the classic web view with the client's headers and user
// agent, the service's login and identity pages swapped for the native
// screens, the script bridge in the service's pages, and the back rules.
// Only pages of the API host (QVMHostCheck) get the header fields and the
// bridge; any other page, redirects included, opens without them.
class QVMBaseWebViewController : public QVMBaseViewController,
                                 public web::WebViewDelegate,
                                 public web::WebViewProgressDelegate,
                                 public QVMJSBridgeDelegate {
    FND_CLASS(QVMBaseWebViewController, QVMBaseViewController)

public:
    using ItemPtr = std::shared_ptr<ui::BarButtonItem>;

    static constexpr const char* kWebUserAgent =
        "Mozilla/5.0 (iPhone; CPU iPhone OS 9_3_2 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
        "Mobile/13F69 QVMZoqApp";
    static constexpr const char* kLoginPath = "/m/user/login.do";
    static constexpr const char* kCertPath = "/m/user/cert.do";
    static constexpr const char* kAdvertToTabbarNotification = "advertVCToTabbaVC";
    static constexpr const char* kCallbackArgument = "default";
    static constexpr double kRequestTimeout = 10;
    // How long back waits for the page's answer to 208.
    static constexpr double kPageAnswerSeconds = 1.0;
    static constexpr double kProgressBarHeight = 3;
    // Once a load has ended the bar fills to its end, fades out, then empties.
    static constexpr double kProgressFadeDelay = ui::ProgressView::kFillSeconds;
    static constexpr double kProgressFadeDuration = 0.5;
    // From the end of the share picture's fetch to the share panel.
    static constexpr double kShareDelay = 2.0;
    static constexpr const char* kBridgeReadyScript =
        "window.WebViewJavascriptBridge = { platid : 'iOS' };     var readyEvent = document.createEvent('Events');"
        "     readyEvent.initEvent('WebViewJavascriptBridgeReady');     readyEvent.bridge = WebViewJavascriptBridge;"
        "     document.dispatchEvent(readyEvent);     ";

    static std::shared_ptr<QVMBaseWebViewController> initWithString(const std::string& url);
    // Registers the web user agent.
    QVMBaseWebViewController();
    ~QVMBaseWebViewController() override;

    // The address to load; follows the pages of the API host.
    std::string url;
    // Opener code (QVMWebFrom); set right after initialisation.
    long fromVC = 0;
    // 1: a back tap without page history also dismisses the host.
    long webViewFromVC = 0;
    // Per page: command 207 (back pops to the root), command 208 (back asks the page).
    bool canBackApp = false;
    bool is208 = false;
    bool isAuthed = false;
    std::optional<std::string> myTitle;

    // Made on first read.
    std::shared_ptr<web::WebView> webView();
    // The web view's place in the view tree.
    std::shared_ptr<QVMWebPageView> webPageView();
    std::shared_ptr<ui::ProgressView> progressView() const { return progressView_; }
    std::shared_ptr<web::WebViewProgress> progressProxy() const { return progressProxy_; }
    std::shared_ptr<web::ScriptContext> context() const { return context_; }
    ItemPtr sharedButtonItem();
    const std::optional<std::vector<ItemPtr>>& leftItemsArray() const { return leftItemsArray_; }

    // A request for `url`: the device and session header fields for a page of
    // the API host (kept off every redirect to another origin), none for any
    // other; 10 s time-out.
    net::HTTPRequest doWithHeader() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    bool shouldStartLoadWithRequest(web::WebView&, const net::HTTPRequest& request, web::NavigationType) override;
    void webViewDidStartLoad(web::WebView&) override;
    void webViewDidFinishLoad(web::WebView&) override;
    void didFailLoadWithError(web::WebView&, const fnd::Error& error) override;
    // webViewProgress:updateProgress:
    void updateProgress(web::WebViewProgress& tracker, float progress) override;

    // Back: with a 208 page, acts once the page answered (or the answer
    // failed to come within kPageAnswerSeconds); taps meanwhile do nothing.
    void leftButtonClick() override;
    bool askingPage() const { return backAnswer_ != nullptr; }
    void leftSecondButtonClick();
    void showH5LeftItemButton();
    void showLeftItems();
    // What a page set on the bar and handed to the bridge, gone with the page.
    void forgetPage();
    void hideSharedItem();
    void sharedItemClick();
    void shareWithUMDictionary(const nlohmann::json& share, gfx::ImagePtr image);
    void shareCallBack(const fnd::Notification& notification);

    // Bridge commands.
    void shareWithUM(const nlohmann::json& share) override;
    void exitWebView() override;
    void setCanBackApp(bool on) override { canBackApp = on; }
    void setIs208(bool on) override { is208 = on; }
    void hideLeftItems() override;
    void setNavigationTitle(const std::string& title) override;
    void showSharedItem() override;
    // Observes "UMSharedCallBack" once for the host's life.
    void openShareBack() override;

private:
    std::shared_ptr<QVMBaseWebViewController> webSelf() {
        return std::static_pointer_cast<QVMBaseWebViewController>(self());
    }
    void reloadWithHeader();
    // The bar at a load's progress: shown while below 1, gone at the end.
    void showProgress(float progress);
    // Asks the page's back callback with "default"; `then` hears whether back
    // may go on: the page's answer, false when it is not a function, threw or
    // did not answer in time, true when the page's process went away.
    void askPageToGoBack(std::function<void(bool)> then);
    void answerBack(bool leave);
    void closeItem();

    std::shared_ptr<web::WebView> webView_;
    std::shared_ptr<QVMWebPageView> webPageView_;
    std::shared_ptr<ui::ProgressView> progressView_;
    QVMProgressFade progressFade_;
    // A progress update's title waits for its page's pixels.
    bool titleAwaitsDraw_ = false;
    std::shared_ptr<web::WebViewProgress> progressProxy_;
    std::shared_ptr<web::ScriptContext> context_;
    ItemPtr sharedButtonItem_;
    ItemPtr closeItem_;
    std::optional<std::vector<ItemPtr>> leftItemsArray_;
    fnd::ObserverToken shareObserver_;
    // The back question out to the page (208), and what acts on its answer.
    uint64_t backQuestion_ = 0;
    std::function<void(bool)> backAnswer_;
};
