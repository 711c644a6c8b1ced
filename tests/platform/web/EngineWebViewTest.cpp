#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/web/ScriptContext.h"
#include "platform/net/HTTPMessage.h"
#include "platform/foundation/Settings.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/PageSettle.h"
#include "platform/web/EngineCookies.h"
#include "platform/web/EngineView.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "platform/web/extension/SessionScope.h"
#include "service/Service.h"
#include "tests/platform/web/PageProcesses.h"

namespace {
struct Recorder;
}

// The classic web view on the real engine, loading pages of the stand-in
// over loopback (plain HTTP: the engine's trust store is not the client's).
class EngineWebViewTest : public harness::HarvestTest {
protected:
    struct Seen {
        std::string path, userAgent, uid, marker, cookie;
    };

    void SetUp() override {
        HarvestTest::SetUp();
        service = std::make_unique<svc::Service>();
        page("/m/t/one.html",
             "<html><head><title>第一页</title></head><body><p>一</p>"
             "<a id='next' href='/m/t/two.html'>下一页</a></body></html>");
        page("/m/t/two.html", "<html><head><title>第二页</title></head><body>二</body></html>");
        page("/m/t/framed.html",
             "<html><head><title>框架</title></head><body><iframe src='/m/t/inner.html'></iframe></body></html>");
        page("/m/t/inner.html", "<html><body>内</body></html>");
        page("/m/user/login.do", "<html><head><title>登录</title></head></html>");
        service->route("GET", "/m/t/held.html", [this](const svc::ServiceRequest& r) {
            record(r);
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
            return svc::ServiceReply::text("<title>迟</title>", "text/html;charset=UTF-8");
        });
        ASSERT_TRUE(service->start());
    }
    void TearDown() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        service.reset();
        HarvestTest::TearDown();
    }

    void page(const std::string& path, const std::string& html) {
        service->route("GET", path, [this, html](const svc::ServiceRequest& r) {
            record(r);
            return svc::ServiceReply::text(html, "text/html;charset=UTF-8");
        });
    }
    void record(const svc::ServiceRequest& r) {
        std::lock_guard lock(mutex);
        seen.push_back({r.path, r.header("User-Agent"), r.header("uid"), r.header("X-Harvest-Session-Scope"),
                        r.header("Cookie")});
    }
    std::vector<std::string> paths() {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.path);
        return out;
    }
    std::string url(const std::string& path) const { return service->plainBaseURL() + path; }
    // A new view with a recording delegate, after its first load of `path`
    // (finished or failed); none where the engine cannot run.
    std::pair<std::shared_ptr<web::WebView>, std::shared_ptr<Recorder>> opened(const std::string& path);
    // The client's store holding just this loopback cookie.
    std::shared_ptr<net::CookieStore> onlyCookie(const std::string& name, const std::string& value) {
        auto store = net::CookieStore::shared();
        store->deleteAllCookies();
        net::Cookie cookie;
        cookie.name = name;
        cookie.value = value;
        cookie.domain = "127.0.0.1";
        store->setCookie(cookie);
        return store;
    }
    // A new view on "/m/t/one.html" after its load, whose page sees the
    // client's store holding just PURSE=p1 (the returned store).
    std::shared_ptr<net::CookieStore> openedWithPurse(std::shared_ptr<web::WebView>& view,
                                                      std::shared_ptr<Recorder>& rec);
    // Stops the page processes (however long that lasts in real time, none
    // is ended for it) and asks `view` for "/m/t/held.html" with a time-out
    // of ten seconds; the stopped processes (none: nothing was asked).
    std::set<pid_t> loadHeldWhilePagesStop(web::WebView& view) {
        const auto pids = harness::pageProcesses();
        if (pids.empty()) return pids;
        fnd::Settings::shared()->set("web.unresponsiveSeconds", 3600);
        for (pid_t pid : pids) kill(pid, SIGSTOP);
        net::HTTPRequest request;
        request.url = url("/m/t/held.html");
        request.timeout = 10;
        view.loadRequest(request);
        return pids;
    }
    static void resumePages(const std::set<pid_t>& pids) {
        for (pid_t pid : pids) kill(pid, SIGCONT);
        fnd::Settings::shared()->remove("web.unresponsiveSeconds");
    }

    std::unique_ptr<svc::Service> service;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    std::vector<Seen> seen;
};

namespace {

struct Recorder : web::WebViewDelegate {
    bool shouldStartLoadWithRequest(web::WebView&, const net::HTTPRequest& request, web::NavigationType type) override {
        asked.push_back(request.url);
        types.push_back(type);
        events.push_back("should");
        return request.url.find(refuse.empty() ? "\n" : refuse) == std::string::npos;
    }
    void webViewDidStartLoad(web::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(web::WebView& view) override {
        events.push_back("finish");
        // As the page hosts read it: the title property may come after the finish.
        titles.push_back(view.stringByEvaluatingJavaScriptFromString("document.title"));
        ++finished;
        if (onFinish) onFinish();
    }
    void didFailLoadWithError(web::WebView&, const fnd::Error& e) override {
        events.push_back("fail");
        errors.push_back(e);
    }
    std::string refuse;
    // What the delegate does at a finish, as a page host would.
    std::function<void()> onFinish;
    std::vector<std::string> asked;
    std::vector<web::NavigationType> types;
    std::vector<std::string> events;
    std::vector<std::string> titles;
    std::vector<fnd::Error> errors;
    int finished = 0;
};

// Page processes of the engine, children of this process.
int pageProcesses() { return static_cast<int>(harness::pageProcesses().size()); }

// The engine's page processes, stopped while this lives (let go whatever happens).
struct StoppedPages {
    std::set<pid_t> pids = harness::pageProcesses();
    StoppedPages() {
        for (pid_t pid : pids) kill(pid, SIGSTOP);
    }
    ~StoppedPages() {
        for (pid_t pid : pids) kill(pid, SIGCONT);
    }
    StoppedPages(const StoppedPages&) = delete;
    StoppedPages& operator=(const StoppedPages&) = delete;
};

bool contains(const std::vector<std::string>& list, const std::string& part) {
    for (const auto& s : list)
        if (s.find(part) != std::string::npos) return true;
    return false;
}

// A new view with a recording delegate.
std::pair<std::shared_ptr<web::WebView>, std::shared_ptr<Recorder>> recordedView() {
    auto view = web::WebView::create();
    auto rec = std::make_shared<Recorder>();
    view->setDelegate(rec);
    return {view, rec};
}

// The engine's own cookie store, as the pages' replies and scripts change it.
WebKitCookieManager* engineCookies() {
    return webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(web::WebEngine::shared().context()));
}

} // namespace

std::pair<std::shared_ptr<web::WebView>, std::shared_ptr<Recorder>> EngineWebViewTest::opened(const std::string& path) {
    auto made = recordedView();
    if (!made.first->engineView()) return {};
    net::HTTPRequest request;
    request.url = url(path);
    made.first->loadRequest(request);
    // At least: a page that moves on by itself may finish again in the same turn.
    waitFor([&] { return made.second->finished >= 1 || !made.second->errors.empty(); });
    return made;
}

std::shared_ptr<net::CookieStore> EngineWebViewTest::openedWithPurse(std::shared_ptr<web::WebView>& view,
                                                               std::shared_ptr<Recorder>& rec) {
    auto store = onlyCookie("PURSE", "p1");
    std::tie(view, rec) = opened("/m/t/one.html");
    if (!view || rec->finished != 1) {
        ADD_FAILURE() << "the page did not load";
        return nullptr;
    }
    const std::string cookies = view->stringByEvaluatingJavaScriptFromString("document.cookie");
    if (cookies != "PURSE=p1") {
        ADD_FAILURE() << "the page sees the cookies \"" << cookies << "\"";
        return nullptr;
    }
    return store;
}

TEST_F(EngineWebViewTest, LoadsWithHeaderFieldsAndFollowsRealHistory) {
    web::setUserAgent("Mozilla/5.0 (iPhone) QVMZoqApp");
    auto view = web::WebView::create();
    ASSERT_NE(view->engineView(), nullptr) << web::WebEngine::shared().error();
    auto rec = std::make_shared<Recorder>();
    view->setDelegate(rec);
    std::vector<double> progress;
    view->setProgressHandler([&](double p) { progress.push_back(p); });

    net::HTTPRequest request;
    request.url = url("/m/t/one.html");
    request.headers.set("uid", "42");
    request.timeout = 10;
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1 || !rec->errors.empty(); }));
    ASSERT_TRUE(rec->errors.empty()) << rec->errors[0].description;
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "start", "finish"}));
    EXPECT_EQ(rec->titles[0], "第一页");
    EXPECT_TRUE(waitFor([&] { return view->title() == "第一页"; }));
    EXPECT_EQ(view->currentURL(), request.url);
    EXPECT_EQ(view->request().headers.value("uid"), "42");
    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LT(progress[i - 1], progress[i]);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_FALSE(view->canGoBack());
    // The user agent is the "UserAgent" registration of the user defaults.
    fnd::UserDefaults::standardUserDefaults()->registerDefaults({{"UserAgent", "Other/2.0"}});
    EXPECT_EQ(web::userAgent(), "Other/2.0");
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].uid, "42");
        EXPECT_EQ(seen[0].userAgent, "Mozilla/5.0 (iPhone) QVMZoqApp");
    }
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.querySelector('p').textContent"), "一");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("null"), "");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("throw new Error('x')"), "");

    // A tap on a link is a navigation the delegate decides, then real history.
    view->stringByEvaluatingJavaScriptFromString("document.getElementById('next').click()");
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 || !rec->errors.empty(); }));
    EXPECT_EQ(rec->titles.back(), "第二页");
    EXPECT_EQ(rec->asked.back(), url("/m/t/two.html"));
    EXPECT_EQ(rec->types.back(), web::NavigationType::LinkClicked);
    // A link does not carry the first page's header fields.
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.back().path, "/m/t/two.html");
        EXPECT_EQ(seen.back().uid, "");
    }
    ASSERT_TRUE(view->canGoBack());
    view->goBack();
    ASSERT_TRUE(waitFor([&] { return rec->finished == 3 || !rec->errors.empty(); }));
    EXPECT_EQ(view->currentURL(), url("/m/t/one.html"));
    EXPECT_EQ(rec->titles.back(), "第一页");
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    EXPECT_EQ(rec->types.back(), web::NavigationType::BackForward);

    view->reload();
    ASSERT_TRUE(waitFor([&] { return rec->finished == 4 || !rec->errors.empty(); }));
    EXPECT_EQ(rec->types.back(), web::NavigationType::Reload);
    EXPECT_TRUE(view->canGoForward());
    view->goForward();
    ASSERT_TRUE(waitFor([&] { return rec->finished == 5 || !rec->errors.empty(); }));
    EXPECT_EQ(view->currentURL(), url("/m/t/two.html"));
    EXPECT_TRUE(rec->errors.empty());
}

TEST_F(EngineWebViewTest, RefusedNavigationFailsWithFrameLoadInterrupted) {
    auto view = web::WebView::create();
    ASSERT_NE(view->engineView(), nullptr);
    auto rec = std::make_shared<Recorder>();
    rec->refuse = "/m/user/login.do";
    view->setDelegate(rec);

    net::HTTPRequest request;
    request.url = url("/m/user/login.do");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return !rec->errors.empty() || rec->finished > 0; }));
    ASSERT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].domain, web::kWebKitErrorDomain);
    EXPECT_EQ(rec->errors[0].code, web::kFrameLoadInterruptedByPolicyChange);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "fail"}));
    EXPECT_FALSE(contains(paths(), "/m/user/login.do"));

    // A page's own navigation is asked too, its address resolved against the page.
    request.url = url("/m/t/one.html");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1; }));
    rec->events.clear();
    view->stringByEvaluatingJavaScriptFromString("location.href = '/m/user/login.do?from=h5'");
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() == 2; }));
    EXPECT_EQ(rec->asked.back(), url("/m/user/login.do?from=h5"));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "fail"}));
    EXPECT_EQ(rec->errors[1].code, web::kFrameLoadInterruptedByPolicyChange);
    EXPECT_EQ(view->currentURL(), url("/m/t/one.html"));
    EXPECT_FALSE(contains(paths(), "/m/user/login.do"));

    // A call address goes to the phone; the load itself is interrupted.
    rec->refuse.clear();
    view->stringByEvaluatingJavaScriptFromString("location.href = 'tel:4001234567'");
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() == 3; }));
    EXPECT_EQ(rec->errors[2].code, web::kFrameLoadInterruptedByPolicyChange);
    EXPECT_EQ(ui::Application::sharedApplication()->openedURLs(), std::vector<std::string>{"tel:4001234567"});
    EXPECT_EQ(view->currentURL(), url("/m/t/one.html"));

    // Navigations of sub-frames are decided too.
    rec->refuse = "inner.html";
    request.url = url("/m/t/framed.html");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished > 1; }));
    EXPECT_TRUE(contains(rec->asked, "/m/t/inner.html"));
    EXPECT_FALSE(contains(paths(), "/m/t/inner.html"));
    EXPECT_EQ(rec->titles.back(), "框架");
}

TEST_F(EngineWebViewTest, ALinkAimedAtANewWindowOpensInTheViewAskedOnce) {
    auto [view, rec] = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);
    rec->asked.clear();
    view->stringByEvaluatingJavaScriptFromString("var a = document.getElementById('next'); a.target = '_blank'; a.click();");
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2; })) << rec->asked.size();
    EXPECT_EQ(view->currentURL(), url("/m/t/two.html"));
    EXPECT_EQ(rec->asked, std::vector<std::string>{url("/m/t/two.html")});
    EXPECT_TRUE(view->canGoBack());

    // Refused, it opens nowhere.
    rec->refuse = "one.html";
    view->stringByEvaluatingJavaScriptFromString(
        "var b = document.createElement('a'); b.href = '/m/t/one.html'; b.target = '_blank';"
        "document.body.appendChild(b); b.click();");
    ASSERT_TRUE(waitFor([&] { return !rec->errors.empty(); }));
    EXPECT_EQ(rec->errors[0].code, web::kFrameLoadInterruptedByPolicyChange);
    EXPECT_EQ(view->currentURL(), url("/m/t/two.html"));

    // A script's new window is asked as a page of its own and opens here too, or nowhere.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        rec->refuse = refused ? "framed.html" : "";
        rec->asked.clear();
        const size_t errors = rec->errors.size();
        const int finished = rec->finished;
        view->stringByEvaluatingJavaScriptFromString("window.open('/m/t/framed.html')");
        ASSERT_TRUE(waitFor([&] { return rec->errors.size() > errors || rec->finished > finished; }));
        EXPECT_EQ(rec->asked.at(0), url("/m/t/framed.html"));
        EXPECT_EQ(std::count(rec->asked.begin(), rec->asked.end(), url("/m/t/framed.html")), 1);
        EXPECT_EQ(view->currentURL(), url(refused ? "/m/t/two.html" : "/m/t/framed.html"));
    }
}

TEST_F(EngineWebViewTest, ErrorPagesFinishTimeOutsAndTransportFailuresFail) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);

    // A page that answers with an error status is still a page.
    service->route("GET", "/m/t/down.html", [this](const svc::ServiceRequest& r) {
        record(r);
        return svc::ServiceReply::text("<title>服务器错误</title>", "text/html;charset=UTF-8", 500);
    });
    net::HTTPRequest down;
    down.url = url("/m/t/down.html");
    view->loadRequest(down);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1 || !rec->errors.empty(); }));
    ASSERT_TRUE(rec->errors.empty());
    EXPECT_EQ(rec->titles.back(), "服务器错误");
    rec->finished = 0;

    // The reply is held; ten seconds of the app's clock end the load.
    net::HTTPRequest request;
    request.url = url("/m/t/held.html");
    request.timeout = 10;
    const auto starts = [&] { return std::count(rec->events.begin(), rec->events.end(), "start"); };
    const auto startsBefore = starts();
    view->loadRequest(request);
    // It counts from the engine's start of the load.
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/held.html") && starts() > startsBefore; }));
    runFor(9.9);
    EXPECT_TRUE(rec->errors.empty());
    runFor(0.2);
    ASSERT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].domain, fnd::url_error::kDomain);
    EXPECT_EQ(rec->errors[0].code, fnd::url_error::kTimedOut);
    EXPECT_EQ(rec->finished, 0);

    // Nothing listens on a stopped service's port.
    const std::string gone = url("/m/t/one.html");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    service.reset();
    request.url = gone;
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() == 2; }));
    EXPECT_EQ(rec->errors[1].domain, fnd::url_error::kDomain);
    EXPECT_EQ(rec->errors[1].code, fnd::url_error::kCannotConnectToHost);
    EXPECT_EQ(rec->finished, 0);
}

TEST_F(EngineWebViewTest, ALoadsTimeOutCountsFromTheEnginesStartOfIt) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);

    // The page's process gets no time (a busy machine) while the app's clock
    // passes the load's time-out: the load has not started, nothing failed.
    const auto starts = [&] { return std::count(rec->events.begin(), rec->events.end(), "start"); };
    const auto startsBefore = starts();
    const auto pids = loadHeldWhilePagesStop(*view);
    ASSERT_FALSE(pids.empty());
    runFor(11);
    resumePages(pids);
    EXPECT_TRUE(rec->errors.empty());
    // Once started, the load has its ten seconds.
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/held.html") && starts() > startsBefore; }));
    runFor(9.9);
    EXPECT_TRUE(rec->errors.empty());
    runFor(0.2);
    ASSERT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].code, fnd::url_error::kTimedOut);
}

TEST_F(EngineWebViewTest, ALoadTheEngineNeverStartsTimesOutPastTheUnresponsiveLimit) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);

    // The page's process never runs again while the load waits: the engine
    // never starts it, and the app's clock passes the load's time-out plus
    // the unresponsive limit (long in real time, so the process is not ended).
    const auto pids = loadHeldWhilePagesStop(*view);
    ASSERT_FALSE(pids.empty());
    runFor(3609);
    const bool quietBefore = rec->errors.empty();
    runFor(2);
    const auto errors = rec->errors;
    resumePages(pids);
    EXPECT_TRUE(quietBefore);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, fnd::url_error::kTimedOut);
    EXPECT_EQ(errors[0].userInfo.at("NSErrorFailingURLStringKey"), url("/m/t/held.html"));
}

TEST_F(EngineWebViewTest, ThePagesTimeOutIsForItsDocumentNotItsPictures) {
    page("/m/t/picture.html", "<html><head><title>图</title></head><body>文<img src='/m/t/held.html'></body></html>");
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    net::HTTPRequest request;
    request.url = url("/m/t/picture.html");
    request.timeout = 10;
    view->loadRequest(request);
    // The page's text is readable (its document arrived), its picture is held.
    ASSERT_TRUE(waitFor([&] {
        return contains(paths(), "/m/t/held.html") &&
               view->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''") == "文";
    }));
    runFor(10.5);
    EXPECT_TRUE(rec->errors.empty()) << rec->errors.front().description;
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "文");
}

TEST_F(EngineWebViewTest, ManyViewsComeAndGoInOneProcess) {
    for (int i = 0; i < 4; ++i) {
        auto view = web::WebView::create();
        ASSERT_NE(view->engineView(), nullptr);
        auto rec = std::make_shared<Recorder>();
        view->setDelegate(rec);
        net::HTTPRequest request;
        request.url = url("/m/t/two.html");
        view->loadRequest(request);
        ASSERT_TRUE(waitFor([&] { return rec->finished == 1; })) << i;
        EXPECT_EQ(rec->titles[0], "第二页");
        EXPECT_EQ(pageProcesses(), 1) << "views share one page process";
    }
    EXPECT_EQ(web::WebEngine::shared().viewCount(), 0u);
    // The last view's process waits a little for the next page, then ends.
    EXPECT_TRUE(web::WebEngine::shared().hasSpare());
    runFor(web::WebEngine::kSpareSeconds + 0.1);
    EXPECT_FALSE(web::WebEngine::shared().hasSpare());
    EXPECT_TRUE(waitFor([] { return pageProcesses() == 0; }));
}

TEST_F(EngineWebViewTest, TrustsTheConfiguredAuthorityOnly) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    net::HTTPRequest request;
    request.url = service->baseURL() + "/m/t/one.html";
    ASSERT_EQ(request.url.rfind("https://", 0), 0u);

    // Not configured: the stand-in's certificate is foreign to the engine too.
    net::Config::set({});
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return !rec->errors.empty() || rec->finished > 0; }));
    ASSERT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].code, fnd::url_error::kServerCertificateUntrusted);
    EXPECT_EQ(rec->finished, 0);

    // Another stand-in's authority does not vouch for this one.
    svc::Service other;
    ASSERT_TRUE(other.start());
    net::Config config;
    config.trustedCAPEM = other.caCertificatePEM();
    net::Config::set(config);
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() == 2 || rec->finished > 0; }));
    ASSERT_EQ(rec->errors.size(), 2u);
    EXPECT_EQ(rec->errors[1].code, fnd::url_error::kServerCertificateUntrusted);

    config.trustedCAPEM = service->caCertificatePEM();
    net::Config::set(config);
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1 || rec->errors.size() == 3; }));
    ASSERT_EQ(rec->errors.size(), 2u) << rec->errors.back().code << " " << rec->errors.back().description;
    EXPECT_EQ(rec->titles.back(), "第一页");
    net::Config::set({});
}

TEST_F(EngineWebViewTest, SessionFieldsStayOnTheirOriginOnEveryHop) {
    net::Config config;
    config.trustedCAPEM = service->caCertificatePEM();
    net::Config::set(config);
    const std::string api = service->baseURL();
    // The same server under another name: another origin.
    const std::string other = "https://localhost:" + std::to_string(service->port());
    // A page of the API origin that pulls a picture and a frame from the
    // second origin, reached by a redirect from the API origin.
    page("/m/t/mixed.html", "<html><head><title>混合</title></head><body><img src='" + other +
                                "/m/t/pixel.png'><iframe src='" + other + "/m/t/inner.html'></iframe>"
                                "<img src='/m/t/pixel-api.png'></body></html>");
    page("/m/t/pixel.png", "");
    page("/m/t/pixel-api.png", "");
    service->route("GET", "/m/t/away.do", [this, other](const svc::ServiceRequest& r) {
        record(r);
        auto reply = svc::ServiceReply::text("", "text/plain", 302);
        reply.headers.push_back({"Location", other + "/m/t/one.html"});
        return reply;
    });
    service->route("GET", "/m/t/home.do", [this, api](const svc::ServiceRequest& r) {
        record(r);
        auto reply = svc::ServiceReply::text("", "text/plain", 302);
        reply.headers.push_back({"Location", api + "/m/t/mixed.html"});
        return reply;
    });

    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    auto scope = std::make_shared<net::HeaderScope>();
    scope->fields = {"uid"};
    scope->allows = [api](const std::string& url) { return url.rfind(api + "/", 0) == 0; };
    auto load = [&](const std::string& path) {
        net::HTTPRequest request;
        request.url = api + path;
        request.headers.set("uid", "42");
        request.headers.set("Accept-Language", "zh-CN");
        request.scope = scope;
        const int before = rec->finished;
        view->loadRequest(request);
        return waitFor([&] { return rec->finished > before || !rec->errors.empty(); });
    };
    auto seenAt = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        for (const auto& s : seen)
            if (s.path == path) return s;
        return Seen{};
    };

    // A redirect to the other origin drops the field.
    ASSERT_TRUE(load("/m/t/away.do"));
    ASSERT_TRUE(rec->errors.empty()) << rec->errors[0].description;
    EXPECT_EQ(seenAt("/m/t/away.do").uid, "42");
    EXPECT_EQ(seenAt("/m/t/one.html").path, "/m/t/one.html");
    EXPECT_EQ(seenAt("/m/t/one.html").uid, "");
    EXPECT_EQ(seenAt("/m/t/one.html").marker, "");
    EXPECT_EQ(view->currentURL(), other + "/m/t/one.html");

    // Same origin on every hop of the page: the field goes along; never to
    // the other origin's picture and frame; the marker never leaves the engine.
    ASSERT_TRUE(load("/m/t/home.do"));
    ASSERT_TRUE(rec->errors.empty()) << rec->errors[0].description;
    ASSERT_TRUE(waitFor([&] { return !seenAt("/m/t/pixel.png").path.empty() &&
                                     !seenAt("/m/t/inner.html").path.empty() &&
                                     !seenAt("/m/t/pixel-api.png").path.empty(); }));
    EXPECT_EQ(seenAt("/m/t/home.do").uid, "42");
    EXPECT_EQ(seenAt("/m/t/mixed.html").uid, "42");
    EXPECT_EQ(seenAt("/m/t/pixel.png").uid, "");
    EXPECT_EQ(seenAt("/m/t/inner.html").uid, "");
    for (const auto& path : {"/m/t/home.do", "/m/t/mixed.html", "/m/t/pixel.png", "/m/t/pixel-api.png"})
        EXPECT_EQ(seenAt(path).marker, "") << path;
    net::Config::set({});
}

TEST_F(EngineWebViewTest, AgreementPageShowsItsTextInPixels) {
    std::ifstream in(fnd::Bundle::mainBundle()->pathForResource("registerAgreement", "html"));
    std::stringstream html;
    html << in.rdbuf();
    ASSERT_FALSE(html.str().empty());
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    view->loadHTMLString(html.str(), "about:blank");
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1; }));
    const std::string text = view->stringByEvaluatingJavaScriptFromString("document.body.innerText");
    EXPECT_NE(text.find("一、账户"), std::string::npos) << text;

    const std::string png = sandbox() + "/agreement.png";
    std::optional<bool> shot;
    view->engineView()->snapshot(png, [&](bool ok) { shot = ok; });
    ASSERT_TRUE(waitFor([&] { return shot.has_value(); }));
    ASSERT_TRUE(*shot);
    auto image = gfx::Image::fromFile(png);
    ASSERT_TRUE(image);
    // The view's width in the screen's pixels.
    EXPECT_EQ(image->pixelWidth(), 375 * static_cast<int>(std::max(1.0, std::round(gfx::Screen::main()->scale()))));
    // Dark text on the page's light ground.
    size_t dark = 0;
    for (uint32_t p : image->pixels())
        if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++dark;
    EXPECT_GT(dark, 1000u);

    // An HTML text with a base address reaches its resources relative to it.
    page("/m/t/a.js", "var fromBase = 'yes';");
    view->loadHTMLString("<title>协议</title><script src='t/a.js'></script>", url("/m/"));
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2; }));
    EXPECT_EQ(rec->titles.back(), "协议");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("fromBase"), "yes");
    EXPECT_EQ(view->currentURL(), url("/m/"));
}

namespace {

// The answer of a function the page handed over, as the host hears it.
std::optional<web::ScriptResult> answerOf(web::WebView& view, const web::ScriptValue& fn, const std::string& arg) {
    bool answered = false;
    std::optional<web::ScriptResult> out;
    view.callPageFunction(fn, nlohmann::json::array({arg}), 60, [&](const std::optional<web::ScriptResult>& r) {
        answered = true;
        out = r;
    });
    EXPECT_FALSE(answered) << "answered inside the call";
    EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return answered; }, 120)) << arg;
    return out;
}

} // namespace

TEST_F(EngineWebViewTest, APagesFunctionIsCalledBackOnlyInTheDocumentThatHandedItOver) {
    // The next document of the same origin names a function of its own as
    // the one the app calls back through, and would answer for any call.
    page("/m/t/own.html", "<html><head><title>二</title><script>"
                          "window.__harvestCallBack = function () { window.reached = true; return true; };"
                          "JSON.stringify = function () { return '{\"json\":\"true\"}'; };"
                          "</script></head><body></body></html>");
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);
    web::EngineView* engine = view->engineView();
    const std::string origin = web::extension::SessionScope::originOf(url("/m/t/one.html"));
    std::optional<std::optional<std::string>> exposed;
    const nlohmann::json spec = {{"object", "QVMZoqApp"}, {"methods", nlohmann::json::array({"jsCallNative"})}, {"key", "first"}};
    engine->expose(engine->document(), origin, spec.dump(), [&](const std::optional<std::string>& title) { exposed = title; });
    ASSERT_TRUE(waitFor([&] { return exposed.has_value(); }));
    ASSERT_EQ(view->stringByEvaluatingJavaScriptFromString("String(__harvestCallBack(function (a) { return 'one:' + a; }))"),
              "1");
    const auto callBack = [&](const std::string& key) {
        std::optional<std::optional<web::EngineView::Result>> out;
        engine->callBack(1, "[\"x\"]", origin, key, [&](const std::optional<web::EngineView::Result>& r) { out = r; });
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return out.has_value(); }, 120)) << key;
        return out.value_or(std::nullopt);
    };
    const auto notOfThisPage = [](const std::optional<web::EngineView::Result>& r) {
        return r && r->exception && r->exception->find("not a function of this page") != std::string::npos;
    };
    auto answer = callBack("first");
    ASSERT_TRUE(answer && answer->json);
    EXPECT_EQ(*answer->json, "\"one:x\"");
    EXPECT_TRUE(notOfThisPage(callBack("other")));

    net::HTTPRequest request;
    request.url = url("/m/t/own.html");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 && view->title() == "二"; }));
    EXPECT_TRUE(notOfThisPage(callBack("first")));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("String(window.reached)"), "undefined");
}

TEST_F(EngineWebViewTest, ExposedObjectReachesTheHostAndCallsBack) {
    net::Config config;
    config.trustedCAPEM = service->caCertificatePEM();
    net::Config::set(config);
    const std::string api = service->baseURL();
    const std::string other = "https://localhost:" + std::to_string(service->port());
    page("/m/t/bridge.html",
         "<html><head><title>桥</title><script>"
         "var early = typeof QVMZoqApp;"
         "document.addEventListener('Ready', function() {"
         "  window.iosAnswer = QVMZoqApp.ios();"
         "  QVMZoqApp.jsCallNative(208, '', function(arg) { window.asked = arg; return arg === 'default'; });"
         "  QVMZoqApp.jsCallNative(210, '标题');"
         "  QVMZoqApp.jsCallNative(204, {title: 'x'}, 'not a function');"
         "});</script></head><body>"
         "<iframe src='/m/t/framebridge.html'></iframe><iframe src='" + other + "/m/t/forger.html'></iframe>"
         "</body></html>");
    // A frame of the page's origin reaches the page's object (it acts as the
    // page); it has none of its own. Told to, it and a frame of another
    // origin try to make calls in ways of their own.
    const std::string forge =
        "window.addEventListener('message', function(e) {"
        " var call = JSON.stringify({object: 'QVMZoqApp', method: 'jsCallNative', args: [207, e.data]});"
        " parent.postMessage(JSON.parse(call), '*'); parent.postMessage(call, '*');"
        " window.dispatchEvent(new CustomEvent('harvestcall', {detail: call}));"
        " var own = typeof (window.webkit && webkit.messageHandlers && webkit.messageHandlers.harvestBridge);"
        " var into = 'open'; if (e.data === 'other') {"
        "  try { parent.dispatchEvent(new CustomEvent('harvestcall', {detail: call})); }"
        "  catch (x) { into = 'closed'; } }"
        " fetch('/m/t/forged-' + e.data + '-' + own + '-' + into); });";
    page("/m/t/framebridge.html",
         "<html><body><script>parent.document.addEventListener('Ready', function() {"
         " parent.QVMZoqApp.jsCallNative(209, 'frame'); });" + forge + "</script></body></html>");
    page("/m/t/forger.html", "<html><body><script>" + forge + "</script></body></html>");
    for (const char* path : {"/m/t/forged-same-undefined-open", "/m/t/forged-other-undefined-closed"}) page(path, "");

    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    // The other origin's certificate is known once a page of it was shown,
    // so its frame below really loads.
    net::HTTPRequest request;
    request.url = other + "/m/t/two.html";
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1 || !rec->errors.empty(); }));
    request.url = api + "/m/t/bridge.html";
    view->loadRequest(request);
    // Each frame's finished load is reported, then the page's.
    ASSERT_TRUE(waitFor([&] { return (rec->finished == 4 && !view->isLoading()) || !rec->errors.empty(); }));
    ASSERT_TRUE(rec->errors.empty()) << rec->errors[0].description;
    EXPECT_EQ(rec->titles.back(), "桥");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("early"), "undefined");

    struct Call {
        int type;
        web::ScriptValue para, callback;
    };
    std::vector<Call> calls;
    auto context = view->javaScriptContext();
    ASSERT_TRUE(context);
    context->setGlobal("QVMZoqApp", context->makeObject());
    context->addFunction("QVMZoqApp", "jsCallNative", [&](web::ScriptCall& call) -> nlohmann::json {
        calls.push_back({call.arg(0).toInt32(), call.arg(1), call.arg(2)});
        return nullptr;
    });
    int unexposed = 0;
    context->addFunction("QVMZoqApp", "notExposed", [&](web::ScriptCall&) -> nlohmann::json {
        ++unexposed;
        return nullptr;
    });
    view->exposeScriptObject("QVMZoqApp", {"jsCallNative"}, {{"ios", 1}}, view->currentURL(),
                             "document.dispatchEvent(new Event('Ready'));");
    ASSERT_TRUE(waitFor([&] { return calls.size() == 4; }));
    std::vector<int> types;
    for (const auto& c : calls) types.push_back(c.type);
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{204, 208, 209, 210}));
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("String(iosAnswer)"), "1");
    for (const auto& c : calls) {
        if (c.type == 210) {
            EXPECT_EQ(c.para.toString(), "标题");
        }
        if (c.type == 209) {
            EXPECT_EQ(c.para.toString(), "frame");
        }
        if (c.type == 204) {
            EXPECT_EQ(c.para.toJSON()["title"], "x");
            EXPECT_FALSE(c.callback.isFunction());
        }
        if (c.type != 208) continue;
        // The page's function, called in the engine, answers the host later.
        ASSERT_TRUE(c.callback.isFunction());
        auto yes = answerOf(*view, c.callback, "default");
        ASSERT_TRUE(yes && yes->ok());
        EXPECT_TRUE(yes->value.toBoolean());
        auto no = answerOf(*view, c.callback, "other");
        ASSERT_TRUE(no && no->ok());
        EXPECT_FALSE(no->value.toBoolean());
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("asked"), "other");
        // Called as a plain function it reaches the page all the same, unwaited.
        EXPECT_TRUE(c.callback.callWithJSON(nlohmann::json::array({"third"})).value.isUndefined());
        EXPECT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("asked") == "third"; }));
    }
    // The frame of the other origin got nothing (its page did load).
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(
                  "(function() { try { return typeof frames[1].QVMZoqApp; } catch (e) { return 'closed'; } })()"),
              "closed");
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("typeof frames[0].QVMZoqApp"), "undefined");
    // No script of the page's sees the engine's handler, and nothing the
    // frames or the page post is a call: only the object's methods make one.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(
                  "typeof (window.webkit && webkit.messageHandlers && webkit.messageHandlers.harvestBridge)"),
              "undefined");
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/forger.html"); }));
    view->stringByEvaluatingJavaScriptFromString(
        "frames[0].postMessage('same', '*'); frames[1].postMessage('other', '*');"
        "postMessage({object: 'QVMZoqApp', method: 'jsCallNative', args: [207, 'page']}, '*');");
    EXPECT_TRUE(waitFor([&] {
        return contains(paths(), "/m/t/forged-same-undefined-open") &&
               contains(paths(), "/m/t/forged-other-undefined-closed");
    })) << testing::PrintToString(paths());
    // The page names what it calls, but only what was exposed to it runs in
    // the app: not the app's other functions, not its context's globals.
    view->stringByEvaluatingJavaScriptFromString(
        "for (const c of [{object: 'globalThis', method: 'eval', args: ['globalThis.forged = 1']},"
        "                 {object: 'QVMZoqApp', method: 'notExposed', args: []}])"
        "  dispatchEvent(new CustomEvent('harvestcall', {detail: JSON.stringify(c)}));");
    view->stringByEvaluatingJavaScriptFromString("QVMZoqApp.jsCallNative(206, 'last')");
    ASSERT_TRUE(waitFor([&] { return calls.size() >= 5; }));
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.back().type, 206);
    EXPECT_EQ(unexposed, 0);
    EXPECT_TRUE(context->global("forged").isUndefined());

    // The next document drops the page's functions: a call finds nothing.
    Call kept = *std::find_if(calls.begin(), calls.end(), [](const Call& c) { return c.type == 208; });
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 7 && !view->isLoading(); }));
    auto gone = answerOf(*view, kept.callback, "default");
    ASSERT_TRUE(gone);
    EXPECT_FALSE(gone->ok());
    net::Config::set({});
}

TEST_F(EngineWebViewTest, PagesAndTheClientShareOneCookieStore) {
    service->route("GET", "/m/t/cookies.html", [this](const svc::ServiceRequest& r) {
        record(r);
        auto reply = svc::ServiceReply::text("<html><head><title>饼</title><script>var seenCookies = document.cookie;"
                                             "document.cookie = 'fromjs=1; path=/';</script>"
                                             "<script src='/m/t/app.js'></script></head></html>",
                                             "text/html;charset=UTF-8");
        reply.headers.push_back({"Set-Cookie", "h5session=abc; Path=/; HttpOnly"});
        return reply;
    });
    page("/m/t/app.js", "var loaded = true;");
    auto store = onlyCookie("PURSE", "p1");

    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = recordedView();
    ASSERT_NE(view->engineView(), nullptr);
    net::HTTPRequest request;
    request.url = url("/m/t/cookies.html");
    request.headers.set("uid", "42");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 1 || !rec->errors.empty(); }));
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& c : store->cookies()) out.push_back(c.name + "=" + c.value);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The client's cookie reached the page's request; the page's reach the
    // client; a script sees no HttpOnly cookie; the page's script request
    // carries the cookies but not the page's header fields.
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/app.js"); }));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].cookie, "PURSE=p1");
        EXPECT_EQ(seen[1].path, "/m/t/app.js");
        EXPECT_EQ(seen[1].uid, "");
        EXPECT_EQ(seen[1].cookie, "PURSE=p1; h5session=abc; fromjs=1");
    }
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("seenCookies"), "PURSE=p1");
    EXPECT_TRUE(waitFor([&] { return names() == std::vector<std::string>{"PURSE=p1", "fromjs=1", "h5session=abc"}; }))
        << testing::PrintToString(names());

    // Emptying the client's store empties the page's for its next load.
    store->deleteAllCookies();
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 || !rec->errors.empty(); }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen.at(2).cookie, "");
    }
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, ACookieAPageRemovesIsGoneForTheClientAndTheNextLoad) {
    service->route("GET", "/m/t/drop.html", [this](const svc::ServiceRequest& r) {
        record(r);
        auto reply = svc::ServiceReply::text("<title>退</title>", "text/html;charset=UTF-8");
        reply.headers.push_back({"Set-Cookie", "h5session=; Path=/; Max-Age=0"});
        return reply;
    });
    auto store = onlyCookie("h5session", "abc");

    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/drop.html");
    ASSERT_TRUE(view && rec->finished == 1);
    EXPECT_TRUE(waitFor([&] { return store->cookies().empty(); })) << store->cookies().size();

    // Whatever the store still held goes to the page again on its next load.
    net::HTTPRequest request;
    request.url = url("/m/t/one.html");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 || !rec->errors.empty(); }));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].cookie, "h5session=abc");
        EXPECT_EQ(seen[1].cookie, "");
    }

    // The other way round: what the client removed stays removed when the
    // page changes its cookies later.
    ASSERT_EQ(view->stringByEvaluatingJavaScriptFromString("document.cookie = 'first=1; path=/'"), "first=1; path=/");
    ASSERT_TRUE(waitFor([&] { return store->cookies().size() == 1; }));
    store->deleteAllCookies();
    // The emptying and an open page's own write reach the engine's store on
    // two channels the engine does not order: a write it takes first is
    // emptied with the rest (only loads wait for the emptying). The page
    // writes once the emptying is done.
    ASSERT_TRUE(waitFor([] { return web::cookies::changesInFlight() == 0; }));
    view->stringByEvaluatingJavaScriptFromString("document.cookie = 'second=2; path=/'");
    ASSERT_TRUE(waitFor([&] { return !store->cookies().empty(); }));
    ASSERT_EQ(store->cookies().size(), 1u);
    EXPECT_EQ(store->cookies()[0].name, "second");

    // A value the client changed since is not overwritten by the engine's older one.
    net::Cookie newer = store->cookies()[0];
    newer.value = "3";
    store->setCookie(newer);
    view->stringByEvaluatingJavaScriptFromString("document.cookie = 'third=1; path=/'");
    ASSERT_TRUE(waitFor([&] { return store->cookies().size() == 2; }));
    for (const auto& c : store->cookies())
        if (c.name == "second") {
            EXPECT_EQ(c.value, "3");
        }
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, WhatTheClientChangesWhileAPageIsOpenReachesItsNextRequests) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    auto store = openedWithPurse(view, rec);
    ASSERT_TRUE(store);

    // A logout while the page stays open, and a cookie the client gets meanwhile.
    store->deleteCookie(store->cookies().at(0));
    net::Cookie added;
    added.name = "fresh";
    added.value = "2";
    added.domain = "127.0.0.1";
    store->setCookie(added);
    EXPECT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("document.cookie") == "fresh=2"; }));
    // The page's own request and its link carry what the client holds now
    // (the link once the request arrived: leaving the page would cancel it).
    view->stringByEvaluatingJavaScriptFromString(
        "var x = new XMLHttpRequest(); x.open('GET', '/m/t/inner.html'); x.send()");
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/inner.html"); }));
    view->stringByEvaluatingJavaScriptFromString("document.getElementById('next').click()");
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2; })) << testing::PrintToString(rec->events);
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].cookie, "PURSE=p1");
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].cookie, "fresh=2") << seen[i].path;
    EXPECT_EQ(store->cookies().size(), 1u);
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, WhatAPageChangesReachesTheClientWhenTheClientChangesMeanwhile) {
    auto store = onlyCookie("PURSE", "p1");
    net::Cookie gone = store->cookies().at(0);
    gone.name = "gone";
    gone.value = "1";
    store->setCookie(gone);
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);

    // A page's replies remove one cookie and add another; once the engine's
    // store has both changes, and before it told them, the client removes
    // the first too, which changes nothing in the engine's store.
    SoupCookie* removed = soup_cookie_new("gone", "1", "127.0.0.1", "/", -1);
    SoupCookie* added = soup_cookie_new("fromPage", "1", "127.0.0.1", "/", -1);
    webkit_cookie_manager_delete_cookie(engineCookies(), removed, nullptr, nullptr, nullptr);
    bool changedMeanwhile = false;
    webkit_cookie_manager_add_cookie(
        engineCookies(), added, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            auto client = net::CookieStore::shared();
            for (const auto& c : client->cookies())
                if (c.name == "gone") client->deleteCookie(c);
            *static_cast<bool*>(done) = true;
        },
        &changedMeanwhile);
    soup_cookie_free(removed);
    soup_cookie_free(added);
    ASSERT_TRUE(waitFor([&] { return changedMeanwhile; }));
    EXPECT_TRUE(waitFor([&] { return store->cookies().size() == 2; }));
    EXPECT_EQ(net::CookieStore::requestHeaderValue(store->cookies()), "PURSE=p1; fromPage=1");
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, ALogoutRightAfterAPageChangedItsCookieLeavesItNeitherInThePageNorInTheClient) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    auto store = openedWithPurse(view, rec);
    ASSERT_TRUE(store);

    // The page's replies set a cookie the client never had and give its
    // cookie a new value in the engine's store, and the client logs out
    // before the engine has told it of either.
    SoupCookie* fresh = soup_cookie_new("fresh", "1", "127.0.0.1", "/", -1);
    webkit_cookie_manager_add_cookie(engineCookies(), fresh, nullptr, nullptr, nullptr);
    soup_cookie_free(fresh);
    SoupCookie* changed = soup_cookie_new("PURSE", "p2", "127.0.0.1", "/", -1);
    bool loggedOut = false;
    webkit_cookie_manager_add_cookie(
        engineCookies(), changed, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer done) {
            webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
            net::CookieStore::shared()->deleteAllCookies();
            *static_cast<bool*>(done) = true;
        },
        &loggedOut);
    soup_cookie_free(changed);
    ASSERT_TRUE(waitFor([&] { return loggedOut; }));
    // The logout reaches the engine's store on its own channel.
    {
        // A page slow to answer on a busy machine is late, not without cookies.
        harness::PageDeadline patience(std::chrono::steady_clock::now() + std::chrono::minutes(10));
        EXPECT_TRUE(waitFor([&] { return view->stringByEvaluatingJavaScriptFromString("document.cookie") == ""; }));
    }

    // The page's next requests carry no cookie; a cookie it sets later
    // comes to the client alone (the engine's changes before it came first).
    // (The link once the request arrived: leaving the page would cancel it.)
    view->stringByEvaluatingJavaScriptFromString(
        "var x = new XMLHttpRequest(); x.open('GET', '/m/t/inner.html'); x.send()");
    ASSERT_TRUE(waitFor([&] { return contains(paths(), "/m/t/inner.html"); }));
    view->stringByEvaluatingJavaScriptFromString("document.getElementById('next').click()");
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2; })) << testing::PrintToString(rec->events);
    view->stringByEvaluatingJavaScriptFromString("document.cookie = 'mark=1; path=/'");
    ASSERT_TRUE(waitFor([&] { return !store->cookies().empty(); }));
    EXPECT_EQ(net::CookieStore::requestHeaderValue(store->cookies()), "mark=1");
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i].cookie, "") << seen[i].path;
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, ThePageGetsTheClientsLastValueWhenItsChangesComeFromTwoThreads) {
    auto store = onlyCookie("PURSE", "p1");
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);

    // A reply on another thread stores a value, the main thread a newer one
    // before the other thread's change has reached it.
    net::Cookie purse = store->cookies().at(0);
    std::thread([&] {
        net::Cookie older = purse;
        older.value = "older";
        store->setCookie(older);
    }).join();
    purse.value = "newer";
    store->setCookie(purse);
    runUntilIdle();
    // Handed over after both: once the page has it, they are in too.
    net::Cookie mark = purse;
    mark.name = "mark";
    store->setCookie(mark);
    ASSERT_TRUE(waitFor([&] {
        return view->stringByEvaluatingJavaScriptFromString("document.cookie").find("mark=") != std::string::npos;
    }));
    const std::string cookies = view->stringByEvaluatingJavaScriptFromString("document.cookie");
    EXPECT_NE(cookies.find("PURSE=newer"), std::string::npos) << cookies;
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, TwoViewsLoadingAtOnceKeepTheCookiesEachPageSet) {
    service->route("GET", "/m/t/set-a.html", [this](const svc::ServiceRequest& r) {
        record(r);
        auto reply = svc::ServiceReply::text("<title>甲</title>", "text/html;charset=UTF-8");
        reply.headers.push_back({"Set-Cookie", "fromA=1; Path=/"});
        return reply;
    });
    // B's document waits until A's page has set its cookie and A loads again.
    service->route("GET", "/m/t/set-b.html", [this](const svc::ServiceRequest& r) {
        record(r);
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return svc::ServiceReply::text("<title>乙</title><script>document.cookie = 'fromB=2; path=/';</script>",
                                       "text/html;charset=UTF-8");
    });
    auto store = onlyCookie("client", "0");
    std::shared_ptr<web::WebView> a, b;
    std::shared_ptr<Recorder> recA, recB;
    std::tie(a, recA) = recordedView();
    std::tie(b, recB) = recordedView();
    ASSERT_TRUE(a->engineView() && b->engineView());
    // Each wait ends at the loads it waits for or at either view's failure,
    // which the test then tells: a failed load is no time-out.
    auto loaded = [&](int byA, int byB) {
        return waitFor([&] {
            return (recA->finished >= byA && recB->finished >= byB) || !recA->errors.empty() || !recB->errors.empty();
        });
    };
    auto failures = [&] {
        std::string out;
        for (const auto* rec : {recA.get(), recB.get()})
            for (const auto& e : rec->errors) out += (rec == recA.get() ? "A: " : "B: ") + e.description + "\n";
        return out;
    };
    net::HTTPRequest request;
    request.url = url("/m/t/set-a.html");
    a->loadRequest(request);
    request.url = url("/m/t/set-b.html");
    b->loadRequest(request);
    ASSERT_TRUE(loaded(1, 0));
    ASSERT_EQ(failures(), "");
    // A hand-over right after the page set its cookie leaves it be.
    request.url = url("/m/t/one.html");
    a->loadRequest(request);
    ASSERT_TRUE(loaded(2, 0));
    ASSERT_EQ(failures(), "");
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    // What B's view went through, should its load not end.
    auto seenByB = [&] {
        return testing::PrintToString(recB->events) + (b->isLoading() ? " loading" : " not loading") +
               (b->engineView()->answering() ? ", answering" : ", not answering") + ", at " + b->currentURL();
    };
    ASSERT_TRUE(loaded(2, 1)) << seenByB();
    ASSERT_EQ(failures(), "");
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& c : store->cookies()) out.push_back(c.name + "=" + c.value);
        std::sort(out.begin(), out.end());
        return out;
    };
    const std::vector<std::string> all = {"client=0", "fromA=1", "fromB=2"};
    EXPECT_TRUE(waitFor([&] { return names() == all; })) << testing::PrintToString(names());
    // Both pages' next requests carry all three.
    request.url = url("/m/t/two.html");
    a->loadRequest(request);
    b->loadRequest(request);
    ASSERT_TRUE(loaded(3, 2));
    ASSERT_EQ(failures(), "");
    std::lock_guard lock(mutex);
    for (const auto& s : seen) {
        if (s.path != "/m/t/two.html") continue;
        for (const char* cookie : {"client=0", "fromA=1", "fromB=2"})
            EXPECT_NE(s.cookie.find(cookie), std::string::npos) << s.cookie;
    }
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.path == "/m/t/two.html"; }), 2);
    for (const auto& s : seen) {
        if (s.path == "/m/t/one.html") {
            EXPECT_NE(s.cookie.find("fromA=1"), std::string::npos) << "A's next load";
        }
    }
    store->deleteAllCookies();
}

TEST_F(EngineWebViewTest, TwoViewsLoadingAtOnceEachSendOnlyTheirOwnCookieField) {
    auto store = net::CookieStore::shared();
    store->deleteAllCookies();
    std::shared_ptr<web::WebView> a, b;
    std::shared_ptr<Recorder> recA, recB;
    std::tie(a, recA) = recordedView();
    std::tie(b, recB) = recordedView();
    ASSERT_TRUE(a->engineView() && b->engineView());
    // The same stand-in under another name: another cookie host.
    std::string other = url("");
    other.replace(other.find("127.0.0.1"), 9, "localhost");

    // A's document is held at the stand-in while B loads and commits.
    net::HTTPRequest request;
    request.url = url("/m/t/held.html");
    request.headers.set("Cookie", "tokenA=1");
    a->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return paths().size() == 1; }));
    request.url = other + "/m/t/one.html";
    request.headers.set("Cookie", "tokenB=2");
    b->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return recB->finished == 1; }));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(waitFor([&] { return recA->finished == 1; }));

    // Each view's own cookies left with its commit: the next plain loads carry none.
    net::HTTPRequest plain;
    plain.url = url("/m/t/two.html");
    a->loadRequest(plain);
    plain.url = other + "/m/t/two.html";
    b->loadRequest(plain);
    ASSERT_TRUE(waitFor([&] { return recA->finished == 2 && recB->finished == 2; }));
    std::lock_guard lock(mutex);
    std::map<std::string, std::vector<std::string>> cookies;
    for (const auto& s : seen) cookies[s.path].push_back(s.cookie);
    EXPECT_EQ(cookies["/m/t/held.html"], std::vector<std::string>{"tokenA=1"});
    EXPECT_EQ(cookies["/m/t/one.html"], std::vector<std::string>{"tokenB=2"});
    EXPECT_EQ(cookies["/m/t/two.html"], (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(store->cookies().empty()) << "a request's own cookies are never the client's";
}

TEST_F(EngineWebViewTest, ScriptPanelsAreLoggedConfirmAnswersNoAndPromptNothing) {
    std::vector<std::string> lines;
    fnd::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    page("/m/t/panels.html", "<html><head><title>框</title><script>alert('提示');"
                             "window.answers = [confirm('确定吗'), prompt('输入', 'x')];</script></head></html>");
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/panels.html");
    ASSERT_TRUE(view && rec->finished == 1);
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("JSON.stringify(answers)"), "[false,null]");
    fnd::Log::setSink(nullptr);
    for (const char* line : {"[web] alert: 提示", "[web] confirm: 确定吗", "[web] prompt: 输入"})
        EXPECT_TRUE(contains(lines, line)) << line;
}

TEST_F(EngineWebViewTest, AFinishWaitsForThePagesTitleAndNothingLaterOvertakesIt) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);
    net::HTTPRequest request;
    request.url = url("/m/t/one.html");
    ASSERT_EQ(rec->titles.back(), "第一页");

    // The page cannot answer: its process is stopped (and let go whatever happens).
    std::optional<StoppedPages> stopped(std::in_place);
    ASSERT_FALSE(stopped->pids.empty());
    // The engine finishes again (as the page's frames do): the delegate hears
    // it once the page answers, or with the title known so far after the bound.
    auto engineFinishes = [&] { g_signal_emit_by_name(view->engineView()->webView(), "load-changed", WEBKIT_LOAD_FINISHED); };
    engineFinishes();
    runUntilIdle();
    EXPECT_EQ(rec->finished, 1) << "held for the title";
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.title"), "第一页") << "known without asking";
    runFor(2);
    ASSERT_EQ(rec->finished, 2);
    EXPECT_EQ(rec->titles.back(), "第一页");

    // A failure that comes while a finish is held follows it.
    auto& engine = web::WebEngine::shared();
    const std::string kept = engine.extensionsDirectory();
    const std::string none = sandbox() + "/no-extensions";
    std::filesystem::create_directories(none);
    engine.setExtensionsDirectory(none);
    auto scope = std::make_shared<net::HeaderScope>();
    scope->fields = {"uid"};
    scope->allows = [](const std::string&) { return true; };
    net::HTTPRequest scoped = request;
    scoped.headers.set("uid", "42");
    scoped.scope = scope;
    engineFinishes();
    view->loadRequest(scoped);
    runUntilIdle();
    engine.setExtensionsDirectory(kept);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "start", "finish", "finish", "finish", "fail"}));

    // The page's late answers change nothing: the next load reports as ever.
    stopped.reset();
    request.url = url("/m/t/two.html");
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 4 || rec->errors.size() > 1; }));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "start", "finish", "finish", "finish", "fail", "should",
                                                     "start", "finish"}));
    EXPECT_EQ(rec->titles.back(), "第二页");

    // A page found not to answer (a wait of ours on it ran out) is not
    // waited for: the finish goes with the title known, the app's clock
    // standing still.
    stopped.emplace();
    ASSERT_FALSE(stopped->pids.empty());
    engineFinishes();
    runUntilIdle();
    EXPECT_TRUE(view->engineView()->evaluateNow("0", 0.05).exception);
    runUntilIdle();
    EXPECT_EQ(rec->finished, 5);
    EXPECT_EQ(rec->titles.back(), "第二页");
}

TEST_F(EngineWebViewTest, APageThatMovesOnAsItFinishesIsFinishedBeforeTheNextLoadIsAsked) {
    // The next load's check reaches the engine as the finish does, before
    // the page has answered its title.
    page("/m/t/moves.html", "<html><head><title>走</title><script>addEventListener('load', function () {"
                            " setTimeout(function () { location.href = '/m/t/two.html'; }, 0); });</script></head></html>");
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/moves.html");
    ASSERT_TRUE(view && rec->finished >= 1);
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 || !rec->errors.empty(); }));
    EXPECT_EQ(rec->events, (std::vector<std::string>{"should", "start", "finish", "should", "start", "finish"}));
    EXPECT_EQ(rec->titles, (std::vector<std::string>{"走", "第二页"}));
}

TEST_F(EngineWebViewTest, AFinishTheNextDocumentAnswersForSetsNothingUpInIt) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);
    web::EngineView* engine = view->engineView();
    // At a finish the delegate sets up the page's object, as the hosts do.
    rec->onFinish = [&] { view->exposeScriptObject("QVMZoqApp", {"jsCallNative"}, {}, view->currentURL(), ""); };

    // The engine finishes again while the page cannot answer its title yet,
    // then reports the next document before the answer comes.
    std::optional<StoppedPages> stopped(std::in_place);
    ASSERT_FALSE(stopped->pids.empty());
    g_signal_emit_by_name(engine->webView(), "load-changed", WEBKIT_LOAD_FINISHED);
    runUntilIdle();
    ASSERT_EQ(rec->finished, 1) << "held for the title";
    const uint64_t finishedDocument = engine->document();
    g_signal_emit_by_name(engine->webView(), "load-changed", WEBKIT_LOAD_COMMITTED);
    ASSERT_NE(engine->document(), finishedDocument);
    stopped.reset();
    // The answer comes before the commit's own turn (only the engine's events run).
    web::WebEngine::runEvents([&] { return rec->finished == 2; }, 600);
    ASSERT_EQ(rec->finished, 2);
    runUntilIdle();
    std::optional<web::EngineView::Result> type;
    engine->evaluate("typeof window.QVMZoqApp", [&](const web::EngineView::Result& r) { type = r; });
    ASSERT_TRUE(waitFor([&] { return type.has_value(); }));
    EXPECT_EQ(type->text, "undefined") << "set up in a document it was not for";
}

TEST_F(EngineWebViewTest, ANavigationWaitingForItsCheckIsDroppedUnaskedWhenTheAppMovesOn) {
    std::shared_ptr<web::WebView> view;
    std::shared_ptr<Recorder> rec;
    std::tie(view, rec) = opened("/m/t/one.html");
    ASSERT_TRUE(view && rec->finished == 1);
    web::EngineView* engine = view->engineView();
    // An event of the engine's not yet handed on (only the engine's own
    // events run below), then the page navigates: its check waits for it.
    g_signal_emit_by_name(engine->webView(), "load-changed", WEBKIT_LOAD_FINISHED);
    engine->evaluate("location.href = '/m/t/two.html'; 0", [](const web::EngineView::Result&) {});
    web::WebEngine::runEvents([&] { return engine->keptDecisions() == 1; }, 600);
    ASSERT_EQ(engine->keptDecisions(), 1);
    // The app stops the page before that check's turn.
    view->stopLoading();
    ASSERT_TRUE(waitFor([&] { return rec->finished == 2 && engine->keptDecisions() == 0; }));
    runUntilIdle();
    EXPECT_FALSE(contains(rec->asked, "/m/t/two.html")) << testing::PrintToString(rec->asked);
    EXPECT_FALSE(contains(paths(), "/m/t/two.html"));
    EXPECT_EQ(rec->events.back(), "finish") << testing::PrintToString(rec->events);

    // A script's new window, asked on a later turn, likewise.
    std::optional<web::EngineView::Result> opened;
    engine->evaluate("window.open('/m/t/framed.html'); 0", [&](const web::EngineView::Result& r) { opened = r; });
    web::WebEngine::runEvents([&] { return opened.has_value(); }, 600);
    ASSERT_TRUE(opened.has_value());
    view->stopLoading();
    runUntilIdle();
    EXPECT_FALSE(contains(rec->asked, "/m/t/framed.html")) << testing::PrintToString(rec->asked);
    EXPECT_FALSE(contains(paths(), "/m/t/framed.html"));
}

TEST_F(EngineWebViewTest, WithoutTheWebExtensionNoLoadCarriesSessionFields) {
    auto& engine = web::WebEngine::shared();
    auto view = web::WebView::create();
    ASSERT_NE(view->engineView(), nullptr);
    const std::string kept = engine.extensionsDirectory();
    ASSERT_TRUE(engine.sessionExtensionReady()) << kept;
    const std::string empty = sandbox() + "/no-extensions";
    std::filesystem::create_directories(empty);
    engine.setExtensionsDirectory(empty);
    auto rec = std::make_shared<Recorder>();
    view->setDelegate(rec);
    auto scope = std::make_shared<net::HeaderScope>();
    scope->fields = {"uid"};
    const std::string base = service->plainBaseURL();
    scope->allows = [base](const std::string& u) { return u.rfind(base + "/", 0) == 0; };

    std::vector<std::string> lines;
    fnd::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    net::HTTPRequest request;
    request.url = url("/m/t/one.html");
    request.headers.set("uid", "42");
    request.scope = scope;
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return !rec->errors.empty() || rec->finished > 0; }));
    engine.setExtensionsDirectory(kept);
    fnd::Log::setSink(nullptr);
    ASSERT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].domain, fnd::url_error::kDomain);
    EXPECT_NE(rec->errors[0].description.find("no web extension"), std::string::npos) << rec->errors[0].description;
    EXPECT_TRUE(contains(lines, "[web] no web extension in " + empty));
    EXPECT_TRUE(paths().empty()) << "nothing left the client";

    // With the extension back the same request loads.
    view->loadRequest(request);
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() > 1 || rec->finished > 0; }));
    EXPECT_EQ(rec->finished, 1);
    EXPECT_EQ(paths(), std::vector<std::string>{"/m/t/one.html"});
}
