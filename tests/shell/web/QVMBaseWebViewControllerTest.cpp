/*
 * Tests the web page host through the WebHostTest fixture, using the server's request log as
 * evidence of what left the client. Session header fields and the bridge go only to pages of the
 * API origin, and redirects or links elsewhere carry neither. A foreign certificate or a missing
 * web extension shows the network error state with a retry. Other tests cover the user agent,
 * address trimming and the progress bar's timing. Cookies are cleared once per host opening, and
 * login and identity pages are swapped for native screens whose success reloads the last service
 * page.
 */
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "platform/net/CookieStore.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ProgressView.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WebEngine.h"
#include "shell/web/QVMWebPageView.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/shell/web/WebHostFixture.h"

using nlohmann::json;

namespace {

// Matches by name alone, in any domain.
bool hasCookie(const std::string& name) {
    for (const auto& c : net::CookieStore::shared()->cookies())
        if (c.name == name) return true;
    return false;
}

// The top controller of the navigation controller that presenter shows, cast to T. Null when
// nothing is presented, when it is no navigation controller, or when its top is another type.
template <class T>
std::shared_ptr<T> presentedRoot(const ui::ViewControllerPtr& presenter) {
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(presenter->presentedViewController());
    return presented ? std::dynamic_pointer_cast<T>(presented->topViewController()) : nullptr;
}

} // namespace

TEST_F(WebHostTest, OnlyPagesOfTheAPIHostGetTheSessionHeadersAndTheBridge) {
    auto session = logIn();
    auto host = open(api("/m/demo/index.do"));
    auto seen = requests("/m/demo/index.do");
    ASSERT_EQ(seen.size(), 1u);
    // The logged-in session's token and passport id go out as headers, and devid is filled. The
    // api header stays empty, and the user agent carries the client's suffix.
    EXPECT_EQ(seen[0].header("accessToken"), session.accessToken);
    EXPECT_EQ(seen[0].header("passportId"), "20160001");
    EXPECT_FALSE(seen[0].header("devid").empty());
    EXPECT_EQ(seen[0].header("api"), "");
    EXPECT_NE(seen[0].header("User-Agent").find("Mobile/13F69 QVMZoqApp"), std::string::npos);
    EXPECT_EQ(eval(host, "readyEvents"), json::parse(R"([{"platid":"iOS","ios":1}])"));
    EXPECT_EQ(host->navigationItem()->title(), "禾澜通");

    // The same server under another name is another host: no session, no bridge.
    ASSERT_TRUE(follow(host, foreign("/m/demo/next.do?h=127.0.0.1")));
    seen = requests("/m/demo/next.do");
    ASSERT_EQ(seen.size(), 1u);
    for (const char* field : {"accessToken", "passportId", "devid", "purse", "mobile"})
        EXPECT_EQ(seen[0].header(field), "") << field;
    EXPECT_EQ(eval(host, "[typeof QVMZoqApp, typeof WebViewJavascriptBridge, readyEvents.length]"),
              json({"undefined", "undefined", 0}));
    // url tracks only service pages, so it still names index.do.
    EXPECT_EQ(host->url, api("/m/demo/index.do")); // follows only the service's pages

    // A host opened straight on a foreign page sends nothing either.
    auto other = open(foreign("/m/demo/index.do"));
    seen = requests("/m/demo/index.do");
    // The log now holds both index.do requests; the second, from the foreign host, has no token.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].header("accessToken"), "");
    EXPECT_EQ(eval(other, "typeof QVMZoqApp"), "undefined");
}

TEST_F(WebHostTest, OnlyRequestsOfServicePagesCarryTheClientsFields) {
    const std::string port = std::to_string(service().port());
    logIn();
    // The request of a foreign page carries no header fields of the client.
    for (const std::string& address :
         {"https://evil.example/?h=127.0.0.1:" + port, "https://evil.example\\@127.0.0.1:" + port + "/m/x.do"}) {
        auto host = QVMBaseWebViewController::initWithString(address);
        // These get no headers at all, yet the timeout is still 10.
        EXPECT_TRUE(host->doWithHeader().headers.empty()) << address;
        EXPECT_EQ(host->doWithHeader().timeout, 10);
    }
    // A service page's fields are scoped: no redirect takes them to another origin.
    const net::HTTPRequest request = QVMBaseWebViewController::initWithString(api("/m/x.do"))->doWithHeader();
    EXPECT_TRUE(request.headers.has("accessToken"));
    ASSERT_TRUE(request.scope);
    for (const char* field : {"accessToken", "devid", "purse", "Cookie"}) EXPECT_TRUE(request.scope->covers(field));
}

TEST_F(WebHostTest, ARedirectOrALinkToAnotherOriginTakesNoSessionFieldsAndGetsNoBridge) {
    auto session = logIn();
    svc::Service& other = otherOrigin();
    // A page on the second origin whose HTML is given in the query; its script saves
    // document.cookie.
    const std::string page = other.baseURL() + "/__test/reply?contentType=text%2Fhtml&body=" +
                             net::percentEncode("<html><head><title>away</title><script>"
                                                "window.seenCookies = document.cookie;</script></head></html>");
    // Two routes to the same page: a redirect from the API server, and a link followed from a
    // service page.
    for (const bool link : {false, true}) {
        std::shared_ptr<QVMBaseWebViewController> host;
        if (link) {
            host = open(api("/m/demo/index.do"));
            ASSERT_TRUE(follow(host, page));
        } else {
            host = push(redirectURL(page));
            ASSERT_TRUE(waitLoaded(host, other.baseURL()));
            // The redirect request itself goes to the API host, so it still carries the token.
            EXPECT_EQ(requests("/__test/redirect").at(0).header("accessToken"), session.accessToken);
        }
        const auto log = other.state().requestLog("/__test/reply");
        // The reply log grows by one per route, so it holds two after the link.
        ASSERT_EQ(log.size(), link ? 2u : 1u);
        const auto& seen = log.back();
        // None of these fields may reach the other origin, including the scope header.
        for (const char* field :
             {"accessToken", "passportId", "userName", "mobile", "mobleno", "purse", "devid", "Cookie",
              "X-Harvest-Session-Scope"})
            EXPECT_EQ(seen.header(field), "") << field << (link ? " (link)" : " (redirect)");
        EXPECT_EQ(eval(host, "typeof QVMZoqApp"), "undefined");
        EXPECT_EQ(host->navigationItem()->title(), "away");
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(WebHostTest, AForeignCertificateShowsTheNetworkErrorState) {
    // Another stand-in's certificate: neither the system's nor the configured authority vouches for it.
    svc::Service foreign;
    ASSERT_TRUE(foreign.start());
    auto host = push(foreign.baseURL() + "/m/demo/index.do");
    ASSERT_TRUE(waitFor([&] { return host->loadingStateView()->superview() != nullptr; }));
    EXPECT_EQ(host->loadingStateView()->loadingState(), 1);
    EXPECT_TRUE(foreign.state().requestLog("/m/demo/index.do").empty());
    // The client's own stand-in still loads.
    auto own = open(api("/m/demo/index.do"));
    EXPECT_FALSE(own->loadingStateView()->superview());
}

TEST_F(WebHostTest, WithoutTheWebExtensionAServicePageFailsClosed) {
    auto& engine = web::WebEngine::shared();
    // Opening a page first starts the engine, so its extension folder is known and can be
    // restored.
    auto warm = open(api("/m/demo/index.do")); // the engine running, its folder known
    const std::string kept = engine.extensionsDirectory();
    const std::string empty = sandbox() + "/no-extensions";
    std::filesystem::create_directories(empty);
    // Nothing may start a page process meanwhile: it would run without the
    // extension for the rest of this process.
    engine.setExtensionsDirectory(empty);
    auto host = push(api("/m/demo/next.do"));
    const bool shown = waitFor([&] { return host->loadingStateView()->superview() != nullptr; });
    engine.setExtensionsDirectory(kept);
    ASSERT_TRUE(shown);
    EXPECT_EQ(host->loadingStateView()->loadingState(), 1);
    EXPECT_TRUE(requests("/m/demo/next.do").empty()) << "no request left with the session fields";
    EXPECT_NE(allLogs().find("no web extension in " + empty), std::string::npos);

    // Retry once the extension is there.
    ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/next.do"));
    EXPECT_EQ(requests("/m/demo/next.do").size(), 1u);
}

TEST_F(WebHostTest, UserAgentIsRegisteredAndTheAddressTrimmed) {
    // The address is trimmed of blanks and tabs on both sides, and the global user agent is the
    // host's constant.
    auto host = push(" \t" + api("/m/demo/index.do") + "\t ");
    EXPECT_EQ(web::userAgent(), QVMBaseWebViewController::kWebUserAgent);
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    EXPECT_EQ(host->url, api("/m/demo/index.do"));
    // The progress bar sits under the navigation bar while the host is on screen.
    ASSERT_TRUE(host->progressView());
    // The bar sits on the navigation bar, 3 high and full after the load, and leaves when the host
    // is popped.
    EXPECT_EQ(host->progressView()->superview(), nav->navigationBar());
    EXPECT_EQ(host->progressView()->frame().height(), 3);
    EXPECT_EQ(host->progressView()->progress(), 1.0);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(host->progressView()->superview());
}

TEST_F(WebHostTest, TheProgressBarShowsWhileAPageLoadsAndGoesWhenTheLoadEnds) {
    // The time from a load's end until the bar has faded.
    constexpr double kFade = QVMBaseWebViewController::kProgressFadeDelay + QVMBaseWebViewController::kProgressFadeDuration;
    auto host = open(api("/m/demo/index.do"));
    auto bar = host->progressView();
    ASSERT_TRUE(bar);
    runFor(kFade);
    EXPECT_EQ(bar->alpha(), 0) << "the bar stays after the load";
    EXPECT_EQ(bar->progress(), 0);

    // The next page, held on its way: the bar is back, part filled, until that load ends.
    const std::string next = "/m/demo/next.do";
    // The server holds the next.do request unanswered until releasePath, so the load stays in
    // flight.
    service().state().holdPath(next);
    eval(host, "location.href = '" + next + "';");
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(next) == 1; }));
    ASSERT_TRUE(waitFor([&] { return bar->alpha() == 1 && bar->progress() > 0; })) << "no progress shown";
    EXPECT_LT(bar->progress(), 1);
    runFor(kFade);
    // While the load is held, the bar stays visible even past the fade time.
    EXPECT_EQ(bar->alpha(), 1) << "gone while the page is still on its way";
    service().state().releasePath(next);
    ASSERT_TRUE(waitLoaded(host, next));
    // Seen, on the clock: the fill runs on to the end, then the bar fades.
    EXPECT_EQ(bar->progress(), 1);
    // progress jumps to 1, while the drawn fill animates toward it.
    EXPECT_LT(bar->drawnProgress(), 1) << "filled in one step";
    // At the delay plus half the fade, the fill is drawn full and alpha is midway, between 0.3 and
    // 0.7. A whole fade later, alpha and progress are 0.
    runFor(QVMBaseWebViewController::kProgressFadeDelay + QVMBaseWebViewController::kProgressFadeDuration / 2);
    EXPECT_EQ(bar->drawnProgress(), 1);
    EXPECT_GT(bar->alpha(), 0.3) << "gone in one step";
    EXPECT_LT(bar->alpha(), 0.7);
    runFor(kFade);
    EXPECT_EQ(bar->alpha(), 0);
    EXPECT_EQ(bar->progress(), 0);
}

TEST_F(WebHostTest, CookiesAreClearedOncePerHostOpening) {
    net::Cookie old;
    old.name = "old";
    old.value = "1";
    old.domain = "127.0.0.1";
    net::CookieStore::shared()->setCookie(old);

    auto host = open(api("/m/demo/cookie.do"));
    EXPECT_EQ(requests("/m/demo/cookie.do").at(0).cookie("old"), "");
    EXPECT_FALSE(hasCookie("old"));
    // Set by the page: the client hears of it once the engine tells.
    EXPECT_TRUE(waitFor([&] { return hasCookie("h5page"); }));

    // Links and reloads within the host keep what the pages set.
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    EXPECT_EQ(requests("/m/demo/next.do").at(0).cookie("h5page"), "1");
    // A reload in the same host sends the page's cookie again.
    host->webView()->reload();
    ASSERT_TRUE(waitFor([&] { return requests("/m/demo/next.do").size() == 2; }));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/next.do"));
    EXPECT_EQ(requests("/m/demo/next.do").at(1).cookie("h5page"), "1");
    EXPECT_TRUE(hasCookie("h5page"));

    // The next host opening clears them again.
    auto second = open(api("/m/demo/index.do"));
    EXPECT_EQ(requests("/m/demo/index.do").at(0).cookie("h5page"), "");
    EXPECT_FALSE(hasCookie("h5page"));
}

TEST_F(WebHostTest, LoginPageIsSwappedForTheNativeLogin) {
    auto host = open(api("/m/demo/index.do"));
    // A direct login link, and a link whose query names the login path. Both are intercepted
    // before any request, and the page stays on index.do.
    for (const std::string link : {"/m/user/login.do?from=h5", "/m/demo/next.do?back=/m/user/login.do"}) {
        eval(host, "location.href = '" + link + "';");
        ASSERT_TRUE(waitFor([&] { return host->presentedViewController() != nullptr; })) << link;
        runFor(1);
        auto login = presentedRoot<QVMLoginViewController>(host);
        ASSERT_TRUE(login) << link;
        EXPECT_FALSE(host->loadingStateView()->superview()) << "an intercepted load shows no error";
        EXPECT_EQ(host->webView()->currentURL(), api("/m/demo/index.do"));

        // Cancel: the login screen closes itself; the page stays.
        login->loginCancelBlock();
        host->dismissViewControllerAnimated(false);
        runFor(1);
    }
    EXPECT_TRUE(requests("/m/user/login.do").empty());
    EXPECT_TRUE(requests("/m/demo/next.do").empty());

    // After a login the service's last page reloads with the new session.
    eval(host, "location.href = '/m/user/login.do';");
    ASSERT_TRUE(waitFor([&] { return host->presentedViewController() != nullptr; }));
    runFor(1);
    // The login happens before the success block, so the reload of index.do carries the new token
    // while the first load had none.
    auto session = logIn();
    presentedRoot<QVMLoginViewController>(host)->loginSuccessBlock();
    ASSERT_TRUE(waitFor([&] { return requests("/m/demo/index.do").size() == 2; }));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    runFor(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(requests("/m/demo/index.do").at(1).header("accessToken"), session.accessToken);
    EXPECT_EQ(requests("/m/demo/index.do").at(0).header("accessToken"), "");
}

TEST_F(WebHostTest, IdentityPageIsSwappedForTheNativeRealNameScreen) {
    auto host = open(api("/m/demo/index.do"));
    eval(host, "location.href = '/m/user/cert.do';");
    ASSERT_TRUE(waitFor([&] { return host->presentedViewController() != nullptr; }));
    runFor(1);
    auto cert = presentedRoot<QVMRealNameAuthenticatingViewController>(host);
    ASSERT_TRUE(cert);
    // Cancel closes the screen without a reload; success reloads index.do, and cert.do is never
    // requested.
    cert->cancelCertBlock();
    runFor(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_EQ(requests("/m/demo/index.do").size(), 1u);

    eval(host, "location.href = '/m/user/cert.do';");
    ASSERT_TRUE(waitFor([&] { return host->presentedViewController() != nullptr; }));
    runFor(1);
    presentedRoot<QVMRealNameAuthenticatingViewController>(host)->certSuccessBlock();
    ASSERT_TRUE(waitFor([&] { return requests("/m/demo/index.do").size() == 2; }));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    runFor(1);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(requests("/m/user/cert.do").empty());
}

TEST_F(WebHostTest, LoadFailureShowsTheNetworkErrorViewAndRetryLoadsAgain) {
    // A port held bound without listening (connections to it are refused,
    // and no other process on the machine takes it meanwhile), then a
    // server there.
    struct Held {
        // release closes once and sets fd to -1, so the destructor cannot close it again.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ~Held() { release(); }
        void release() {
            if (fd >= 0) ::close(std::exchange(fd, -1));
        }
    } held;
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof bound;
    // bound{} leaves the port 0, so the system picks a free loopback port, which getsockname reads
    // back. Without listen, connections to it are refused.
    ASSERT_EQ(::bind(held.fd, reinterpret_cast<sockaddr*>(&bound), size), 0);
    ::getsockname(held.fd, reinterpret_cast<sockaddr*>(&bound), &size);
    const int port = ntohs(bound.sin_port);
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/m/demo/index.do";
    auto host = push(address);
    ASSERT_TRUE(waitFor([&] { return host->loadingStateView()->superview() != nullptr; }));
    auto stateView = host->loadingStateView();
    EXPECT_EQ(stateView->loadingState(), 1);
    // The error view covers the page view's frame.
    EXPECT_EQ(stateView->frame(), host->webPageView()->frame());
    // A failed load ends the progress too.
    runFor(QVMBaseWebViewController::kProgressFadeDelay + QVMBaseWebViewController::kProgressFadeDuration);
    EXPECT_EQ(host->progressView()->alpha(), 0);

    // A plain HTTP server on the same port. The socket is released just before the server starts,
    // so the port is free.
    svc::Service::Options plain;
    plain.https = false;
    plain.plainHTTP = false;
    plain.port = port;
    held.release();
    svc::Service revived(plain);
    ASSERT_TRUE(revived.start());
    // Retry loads the same address again; the error view goes and the page's title shows.
    ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    EXPECT_FALSE(stateView->superview());
    EXPECT_EQ(host->navigationItem()->title(), "禾澜通");
}
