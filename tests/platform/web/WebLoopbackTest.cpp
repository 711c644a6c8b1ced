/*
 * Runs a real service over loopback with two routes, a page and the script it loads, whose
 * handlers record path, user agent, uid and cookie headers. Records are kept under a mutex and
 * read back as copies. SetUp starts the service and puts its CA certificate in the network
 * configuration so the client trusts it, and TearDown stops it and resets the configuration. The
 * test shown stops the service before loading, then checks that the classic view and the
 * WebKit-like view both report a URL-domain error.
 */
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebView.h"
#include "service/Service.h"

// Pages fetched from the stand-in service over loopback with the platform's
// HTTP client: header fields, user agent and cookies arrive at the server.
class WebLoopbackTest : public harness::HarvestTest {
protected:
    struct Seen {
        std::string path, userAgent, uid, cookie;
    };

    void SetUp() override {
        HarvestTest::SetUp();
        service = std::make_unique<svc::Service>();
        // The page reply sets two cookies, one HttpOnly, and its script reads document.cookie and
        // tries to set three, one with the HttpOnly cookie's name and one marked HttpOnly.
        service->route("GET", "/m/test/page.do", [this](const svc::ServiceRequest& r) {
            record(r);
            auto reply = svc::ServiceReply::text(
                "<html><head><title>测试页</title><script>var steps = ['inline'];"
                "var seenCookies = document.cookie; document.cookie = 'fromjs=1; path=/';"
                "document.cookie = 'secret=evil; path=/'; document.cookie = 'bad=1; HttpOnly';</script>"
                "<script src=\"app.js\"></script></head><body></body></html>",
                "text/html;charset=UTF-8");
            reply.headers.push_back({"Set-Cookie", "h5session=abc; Path=/"});
            reply.headers.push_back({"Set-Cookie", "secret=s; Path=/; HttpOnly"});
            return reply;
        });
        service->route("GET", "/m/test/app.js", [this](const svc::ServiceRequest& r) {
            record(r);
            return svc::ServiceReply::text("steps.push('app.js');", "application/javascript");
        });
        ASSERT_TRUE(service->start());
        net::Config config;
        config.trustedCAPEM = service->caCertificatePEM();
        net::Config::set(config);
    }
    void TearDown() override {
        service.reset();
        net::Config::set({});
        HarvestTest::TearDown();
    }
    void record(const svc::ServiceRequest& r) {
        std::lock_guard lock(mutex);
        seen.push_back({r.path, r.header("User-Agent"), r.header("uid"), r.header("Cookie")});
    }
    // A copy taken under the lock, so the caller never reads the vector while a handler appends.
    std::vector<Seen> received() {
        std::lock_guard lock(mutex);
        return seen;
    }

    std::unique_ptr<svc::Service> service;
    std::mutex mutex;
    std::vector<Seen> seen;
};

namespace {
// Notes whether the classic view finished or failed, keeping the failure's error.
struct Outcome : web::WebViewDelegate {
    void webViewDidFinishLoad(web::WebView&) override { finished = true; }
    void didFailLoadWithError(web::WebView&, const fnd::Error& e) override { error = e; }
    bool finished = false;
    std::optional<fnd::Error> error;
};
} // namespace

TEST_F(WebLoopbackTest, TransportFailureFailsBothViews) {
    // A port the service no longer listens on.
    const std::string base = service->baseURL();
    // Destroying the service frees the port, so the load cannot connect.
    service.reset();
    auto view = web::WebView::create();
    auto outcome = std::make_shared<Outcome>();
    view->setDelegate(outcome);
    net::HTTPRequest request;
    request.url = base + "/m/test/page.do";
    view->loadRequest(request);
    // Waiting for either outcome turns a wrong finish into a failed assertion rather than a
    // timeout.
    ASSERT_TRUE(waitFor([&] { return outcome->finished || outcome->error; }));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, fnd::url_error::kDomain);
    EXPECT_FALSE(outcome->finished);

    struct Nav : web::WKNavigationDelegate {
        void didFailProvisionalNavigation(web::WKWebView&, const web::WKNavigation&, const fnd::Error& e) override {
            error = e;
        }
        std::optional<fnd::Error> error;
    };
    // The WebKit-like view reports the same transport failure through its provisional-failure
    // callback.
    auto wk = web::WKWebView::create();
    auto nav = std::make_shared<Nav>();
    wk->setNavigationDelegate(nav);
    wk->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return nav->error.has_value(); }));
    EXPECT_EQ(nav->error->domain, fnd::url_error::kDomain);
}
