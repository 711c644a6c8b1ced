#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "platform/foundation/Settings.h"
#include "platform/net/CookieStore.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/PageSettle.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/EngineViewScreen.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "service/Service.h"
#include "tests/platform/web/ShownPage.h"
#include "tests/platform/web/PageProcesses.h"
#include "tests/platform/web/RunApart.h"

namespace {

using Steady = std::chrono::steady_clock;

struct Recorder : web::WebViewDelegate {
    void webViewDidFinishLoad(web::WebView&) override { ++finished; }
    void didFailLoadWithError(web::WebView&, const fnd::Error& e) override { errors.push_back(e); }
    bool ended() const {
        for (const auto& e : errors)
            if (e.domain == web::kWebKitErrorDomain && e.code == web::kWebProcessTerminated) return true;
        return false;
    }
    int finished = 0;
    std::vector<fnd::Error> errors;
};

constexpr const char* kChildVariable = "HARVEST_ENGINE_FAILURE_CHILD";

double secondsSince(Steady::time_point start) {
    return std::chrono::duration<double>(Steady::now() - start).count();
}

} // namespace

// A page whose process stops, dies or computes for long: the app keeps
// answering within its bounds, and a dead page says so.
class EngineFailureTest : public harness::HarvestTest, protected harness::ShownPage {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        service = std::make_unique<svc::Service>();
        service->route("GET", "/m/t/page.html", [](const svc::ServiceRequest&) {
            return svc::ServiceReply::text("<html><head><title>页</title></head><body><p>正文</p></body></html>",
                                           "text/html;charset=UTF-8");
        });
        ASSERT_TRUE(service->start());
        showPage();
        if (HasFatalFailure()) return;
        rec = std::make_shared<Recorder>();
        web->setDelegate(rec);
    }
    void TearDown() override {
        dropPage();
        service.reset();
        HarvestTest::TearDown();
    }

    bool open() {
        const int before = rec->finished;
        net::HTTPRequest request;
        request.url = service->plainBaseURL() + "/m/t/page.html";
        web->loadRequest(request);
        return waitFor([&] { return rec->finished > before && !web->isLoading(); }, 30);
    }
    // The one page process this test's page runs in.
    pid_t pageProcess() {
        const auto pids = harness::pageProcesses();
        EXPECT_EQ(pids.size(), 1u);
        return pids.empty() ? 0 : *pids.begin();
    }

    std::unique_ptr<svc::Service> service;
    std::shared_ptr<Recorder> rec;
};

TEST_F(EngineFailureTest, AStoppedPageProcessNeverHoldsTheAppAndIsEndedAfterTheLimit) {
    ASSERT_TRUE(open());
    harness::settleShownPages();
    ASSERT_TRUE(view->hasPixels());
    const pid_t pid = pageProcess();
    ASSERT_GT(pid, 0);
    // The limit is short only while the page is stopped: a page process that
    // starts slowly on a busy machine does not answer for a while either.
    fnd::Settings::shared()->set("web.unresponsiveSeconds", 2);
    harness::StoppedProcess process(pid);
    ASSERT_TRUE(process.stopped());

    // Settling gives up at its cap, and then neither it nor the app waits
    // on the page again (the app's own bound is 5 s: well past the margin).
    const auto start = Steady::now();
    harness::settleShownPages(1);
    view->refresh(true);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
    EXPECT_LT(secondsSince(start), 1 + 3.0);
    EXPECT_TRUE(view->hasPixels()) << "the last pixels stay";
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"正文"});

    // Not answering past the limit on the app's clock ends the process; the
    // view hears it.
    runFor(2 + web::EngineView::kAskSeconds);
    ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 60));
    EXPECT_FALSE(web->isLoading());
    fnd::Settings::shared()->remove("web.unresponsiveSeconds");
    // A new load brings a page back.
    ASSERT_TRUE(open());
    EXPECT_TRUE(waitFor([&] { return web->title() == "页"; }));
}

TEST_F(EngineFailureTest, AKilledPageProcessFailsTheShownPageAndALoadBringsItBack) {
    ASSERT_TRUE(open());
    const pid_t pid = pageProcess();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 30));
    EXPECT_EQ(rec->errors.size(), 1u);
    EXPECT_EQ(rec->errors[0].userInfo["NSErrorFailingURLStringKey"], service->plainBaseURL() + "/m/t/page.html");
    ASSERT_TRUE(open());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "正文");
}

TEST_F(EngineFailureTest, ASlowPageIsWaitedForWithinTheDriversCapAndNeverPastIt) {
    ASSERT_TRUE(open());
    harness::settleShownPages();
    web::EngineView* engine = web->engineView();
    auto computeThen = [&](int ms, const std::string& then) {
        engine->evaluate("var t = Date.now(); while (Date.now() - t < " + std::to_string(ms) + ") {} " + then, nullptr);
    };

    // Slower than the app's own bound on an answer (5 s), well within the
    // cap: the driver waits and reads what the page shows after it.
    computeThen(6000, "document.body.innerText = '醒';");
    EXPECT_TRUE(harness::settleShownPages(60));
    EXPECT_TRUE(engine->answering());
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"醒"});

    // Slower than the cap: the driver and the app's own calls give up
    // before the page is done, and it keeps what it showed.
    computeThen(4000, "document.body.innerText = '晚';");
    const auto start = Steady::now();
    harness::settleShownPages(0.5);
    view->refresh(true);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("1 + 1"), "");
    EXPECT_LT(secondsSince(start), 0.5 + 2.5);
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"醒"});

    // Once done it answers again and is not ended (the limit is far off).
    ASSERT_TRUE(waitFor([&] { return engine->answering(); }, 30));
    EXPECT_FALSE(rec->ended());
    harness::settleShownPages();
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"晚"});
}

TEST_F(EngineFailureTest, AFetchCutShortIsFetchedAgainOnceThePageAnswers) {
    ASSERT_TRUE(open());
    harness::settleShownPages();
    ASSERT_EQ(view->textStrings(), std::vector<std::string>{"正文"});
    web::EngineView* engine = web->engineView();
    auto run = [&](const std::string& script) {
        auto done = std::make_shared<bool>(false);
        engine->evaluate(script, [done](const web::EngineView::Result&) { *done = true; });
        return waitFor([&] { return *done; });
    };

    // The page changes, counts it, then computes: the fetch that has
    // counted the change runs out before the page answers it.
    ASSERT_TRUE(run("document.body.innerText = '新';"));
    const int64_t changes = web::screen::activity(*engine).changes;
    ASSERT_GE(changes, 0);
    engine->evaluate("var t = Date.now(); while (Date.now() - t < 4000) {}", nullptr);
    {
        harness::PageDeadline soon(Steady::now() + std::chrono::milliseconds(500));
        EXPECT_TRUE(view->refreshIfChanged(changes));
    }
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"正文"}) << "kept while it does not answer";
    ASSERT_TRUE(waitFor([&] { return engine->answering(); }, 30));
    // Nothing changed since it was counted, and it is fetched all the same.
    EXPECT_EQ(web::screen::activity(*engine).changes, changes);
    harness::settleShownPages();
    EXPECT_EQ(view->textStrings(), std::vector<std::string>{"新"});

    // A snapshot whose wait ran out (none left at all) is still answered
    // later, and that answer alone brings the page back.
    {
        harness::PageDeadline none(Steady::now());
        web::screen::pixels(*engine);
    }
    EXPECT_TRUE(waitFor([&] { return engine->answering(); }, 30));
    EXPECT_FALSE(rec->ended());
}

TEST_F(EngineFailureTest, AShownPageIsAskedOnTheAppsClockAndEndedPastTheLimitWithNobodyTouchingIt) {
    ASSERT_TRUE(open());
    web::EngineView* engine = web->engineView();
    // However far the app's clock runs ahead of the page's, one that answers
    // stays: once its answer is in, nothing can end it.
    runFor(3 * web::EngineView::unresponsiveLimit());
    ASSERT_TRUE(waitFor([&] { return !engine->asking(); }));
    EXPECT_FALSE(rec->ended());

    fnd::Settings::shared()->set("web.unresponsiveSeconds", 2);
    const pid_t pid = pageProcess();
    ASSERT_GT(pid, 0);
    // Nothing of the engine's runs inside the app's own work as the page is
    // found out and ended: a source of the engine's loop that fires every
    // millisecond is only ever run from the loop's top.
    int deepest = 0;
    const guint watch = g_timeout_add(
        1,
        [](gpointer data) -> gboolean {
            int& deepest = *static_cast<int*>(data);
            deepest = std::max(deepest, g_main_depth());
            return G_SOURCE_CONTINUE;
        },
        &deepest);
    harness::StoppedProcess process(pid);
    ASSERT_TRUE(process.stopped());
    // Short of the limit since the first ask it leaves unanswered.
    runFor(1.5);
    EXPECT_FALSE(rec->ended());
    EXPECT_FALSE(process.gone());
    runFor(1 + web::EngineView::kAskSeconds);
    ASSERT_TRUE(waitFor([&] { return rec->ended(); }, 60));
    g_source_remove(watch);
    EXPECT_EQ(deepest, 1) << "the engine's events ran nested";
    EXPECT_TRUE(process.gone(30)) << "killed, stopped as it is";
    fnd::Settings::shared()->remove("web.unresponsiveSeconds");
    ASSERT_TRUE(open());
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.body.innerText"), "正文");
}

TEST_F(EngineFailureTest, AStoppedPageProcessEndsWithItsView) {
    // Found not answering before the view goes (it ends at once), or not yet
    // (the engine's spare keeps it for the next page a little, then ends it).
    for (bool found : {true, false}) {
        ASSERT_TRUE(open()) << found;
        const pid_t pid = pageProcess();
        ASSERT_GT(pid, 0);
        harness::StoppedProcess process(pid);
        ASSERT_TRUE(process.stopped());
        if (found) {
            harness::settleShownPages(1);
            ASSERT_FALSE(web->engineView()->answering());
        }
        dropPage();
        if (found) {
            EXPECT_TRUE(waitFor([&] { return process.gone(); }, 30));
        }
        runFor(web::WebEngine::kSpareSeconds + web::EngineView::kAskSeconds);
        EXPECT_TRUE(waitFor([&] { return process.gone(); }, 30)) << found;
        EXPECT_TRUE(harness::pageProcesses().empty()) << found;
        showPage();
        rec = std::make_shared<Recorder>();
        web->setDelegate(rec);
    }
}

// Run by the test below in a process of its own, which ends as its page's
// process is stopped: the page still open, or just closed (its process kept
// for the next page).
TEST_F(EngineFailureTest, ProgramEndingWithItsPageStopped) {
    const char* page = std::getenv(kChildVariable);
    if (!page) GTEST_SKIP() << "runs in the process the next test starts";
    ASSERT_TRUE(open());
    const pid_t pid = pageProcess();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    if (std::string(page) == "closed") {
        dropPage();
        ASSERT_TRUE(web::WebEngine::shared().hasSpare());
    }
    std::fprintf(stderr, "page process %d\n", static_cast<int>(pid));
    std::fflush(stderr);
    // As the app's `quit` leaves: its pages still open.
    std::exit(0);
}

TEST_F(EngineFailureTest, APageProcessEndsWithTheProgramWhateverItsState) {
    if (std::getenv(kChildVariable)) GTEST_SKIP();
    for (const std::string page : {"open", "closed"}) {
        // Watched from when the program says which it is, until it ends with
        // the program (then an orphan that init reaps) or is found left
        // stopped, and ended here. The program's own exit is not waited for.
        std::optional<harness::ProcessWatch> process;
        bool gone = false;
        const auto [status, err] = harness::runApart(
            "EngineFailureTest.ProgramEndingWithItsPageStopped", {}, {std::string(kChildVariable) + "=" + page},
            [&](const std::string& said) {
                const auto at = said.find("page process ");
                if (at == std::string::npos || said.find('\n', at) == std::string::npos) return false;
                process.emplace(std::atoi(said.c_str() + at + 13));
                gone = process->gone(60);
                return true;
            });
        ASSERT_TRUE(process) << page << ": " << status << ": " << err;
        if (!gone) process->signal(SIGKILL);
        EXPECT_TRUE(gone) << page << ": the page's process outlived the program";
    }
}
