#include <csignal>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/net/URLParts.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/foundation/Settings.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "service/Service.h"
#include "shell/web/QVMWebPageView.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/platform/web/PageProcesses.h"
#include "tests/shell/web/WebHostFixture.h"

namespace {

// Ends every page process of the client, as a crash would.
void killPageProcesses() {
    const auto pids = harness::pageProcesses();
    ASSERT_FALSE(pids.empty());
    for (pid_t pid : pids) kill(pid, SIGKILL);
}

bool showsNetworkError(const std::shared_ptr<QVMBaseWebViewController>& host) {
    return host->loadingStateView()->superview() != nullptr && host->loadingStateView()->loadingState() == 1;
}

} // namespace

TEST_F(WebHostTest, ACrashedPageShowsTheNetworkErrorAndRetryLoadsItAgain) {
    auto host = open(api("/m/demo/index.do"));
    killPageProcesses();
    ASSERT_TRUE(waitFor([&] { return showsNetworkError(host); }, 30));
    EXPECT_EQ(host->loadingStateView()->frame(), host->webPageView()->frame());
    ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    EXPECT_FALSE(host->loadingStateView()->superview());
    EXPECT_EQ(requests("/m/demo/index.do").size(), 2u);
    EXPECT_EQ(eval(host, "typeof QVMZoqApp"), "object") << "the bridge is back with the page";
}

TEST_F(WebHostTest, WhatACrashedPageHidOrAddedToTheBarGoesWithIt) {
    // 209 hides the back items, 211 adds the share item.
    for (const std::string page : {"/m/demo/command.do?type=209&kind=none", "/m/demo/share.do"}) {
        auto host = open(api(page));
        const bool hides = page.find("209") != std::string::npos;
        ASSERT_TRUE(waitFor([&] {
            return hides ? host->navigationItem()->leftBarButtonItems().empty()
                         : host->navigationItem()->rightBarButtonItem() != nullptr;
        })) << page;
        killPageProcesses();
        ASSERT_TRUE(waitFor([&] { return showsNetworkError(host); }, 30)) << page;
        EXPECT_FALSE(host->navigationItem()->leftBarButtonItems().empty()) << page << ": a way out stays";
        EXPECT_FALSE(host->navigationItem()->rightBarButtonItem()) << page;
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(WebHostTest, TheBackCallbackOfACrashedPageNoLongerHoldsBack) {
    // With history (back steps) and without (back leaves the host).
    for (bool history : {true, false}) {
        const std::string page = "/m/demo/command.do?type=208&ret=false";
        std::shared_ptr<QVMBaseWebViewController> host;
        if (history) {
            host = open(api("/m/demo/index.do"));
            ASSERT_TRUE(follow(host, page));
        } else {
            host = open(api(page));
        }
        ASSERT_TRUE(waitFor([&] { return host->is208; }));
        killPageProcesses();
        ASSERT_TRUE(waitFor([&] { return showsNetworkError(host); }, 30)) << history;
        EXPECT_FALSE(host->is208);
        auto items = host->navigationItem()->leftBarButtonItems();
        ASSERT_FALSE(items.empty());
        EXPECT_TRUE(items.front()->sendAction());
        if (history) {
            ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
            EXPECT_FALSE(host->loadingStateView()->superview());
        } else {
            runFor(1);
            EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
        }
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(WebHostTest, ABackQuestionOutToAPageWhoseProcessEndsLetsBackGoOn) {
    // The page's back callback never answers by itself.
    const std::string held =
        "/__test/reply?contentType=text%2Fhtml&body=" +
        net::percentEncode("<title>等</title><script>document.addEventListener('WebViewJavascriptBridgeReady',"
                           " function () { QVMZoqApp.jsCallNative(208, '', function () { window.asked = true;"
                           " return new Promise(function () {}); }); });</script>");
    // The engine tells the process's end and the failed question in either
    // order. A killed process, as the engine reports it; the same with the
    // end signal held back, so the failed question comes alone; and a
    // process the engine ends itself (as it does one that stopped
    // answering), whose end it tells first.
    enum class End { killed, killedEndHeldBack, endedByTheEngine };
    for (End end : {End::killed, End::killedEndHeldBack, End::endedByTheEngine}) {
        const int which = static_cast<int>(end);
        auto host = open(api(held));
        ASSERT_TRUE(tapBackAskingThePage(host, "window.asked === true"));
        ASSERT_TRUE(host->askingPage());
        auto* engine = host->webView()->engineView()->webView();
        const guint ended = g_signal_lookup("web-process-terminated", G_OBJECT_TYPE(engine));
        if (end == End::killedEndHeldBack)
            g_signal_handlers_block_matched(engine, G_SIGNAL_MATCH_ID, ended, 0, nullptr, nullptr, nullptr);
        if (end == End::endedByTheEngine)
            webkit_web_view_terminate_web_process(engine);
        else
            killPageProcesses();
        ASSERT_TRUE(waitFor([&] { return !host->askingPage(); })) << which;
        runFor(1);
        EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root}) << which;
        if (end == End::killedEndHeldBack)
            g_signal_handlers_unblock_matched(engine, G_SIGNAL_MATCH_ID, ended, 0, nullptr, nullptr, nullptr);
    }
}

TEST_F(WebHostTest, ABackQuestionThePageLeavesUnansweredStaysAskedWhileThePageCollectsItsGarbage) {
    // The page answers with a promise nothing of its own holds, then makes
    // garbage enough for its collector to run many times.
    const std::string page =
        "/__test/reply?contentType=text%2Fhtml&body=" +
        net::percentEncode("<title>等</title><script>document.addEventListener('WebViewJavascriptBridgeReady',"
                           " function () { QVMZoqApp.jsCallNative(208, '', function () { window.asked = true;"
                           " setTimeout(function churn(n) { for (let i = 0; i < 100; ++i) new Array(20000).fill(n);"
                           " if (n < 30) setTimeout(churn, 0, n + 1); else window.churned = true; }, 0, 0);"
                           " return new Promise(function () {}); }); });</script>");
    auto host = open(api(page));
    ASSERT_TRUE(tapBackAskingThePage(host, "window.churned === true"));
    pageCaughtUp(host);
    EXPECT_TRUE(host->askingPage()) << "an answer the page never gives is no sign of its end";
    // Its time runs out on the app's clock: the page stays, and what the
    // page still does with the question is no work anything waits for.
    runFor(1.1);
    EXPECT_FALSE(host->askingPage());
    EXPECT_EQ(stack().back(), host);
    EXPECT_EQ(host->webView()->engineView()->callsInFlight(), 0);
}

TEST_F(WebHostTest, AStoppedPageNobodyTouchesShowsTheNetworkErrorPastTheLimitAndRetryLoadsIt) {
    auto host = open(api("/m/demo/index.do"));
    fnd::Settings::shared()->set("web.unresponsiveSeconds", 2);
    const auto pids = harness::pageProcesses();
    ASSERT_EQ(pids.size(), 1u);
    harness::StoppedProcess process(*pids.begin());
    ASSERT_TRUE(process.stopped());
    // Only the app's clock moves: no tap, no look into the page.
    runFor(2 + 2 * web::EngineView::kAskSeconds);
    ASSERT_TRUE(waitFor([&] { return showsNetworkError(host); }, 60));
    EXPECT_TRUE(process.gone(30));
    fnd::Settings::shared()->remove("web.unresponsiveSeconds");
    ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    EXPECT_FALSE(host->loadingStateView()->superview());
}

TEST_F(WebHostTest, BackOffAStoppedPageEndsItsProcess) {
    auto host = open(api("/m/demo/index.do"));
    const auto pids = harness::pageProcesses();
    ASSERT_EQ(pids.size(), 1u);
    harness::StoppedProcess process(*pids.begin());
    ASSERT_TRUE(process.stopped());
    auto items = host->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front()->sendAction());
    host.reset();
    runFor(1);
    ASSERT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
    runFor(web::WebEngine::kSpareSeconds);
    EXPECT_TRUE(waitFor([&] { return process.gone(); }, 30));
    EXPECT_TRUE(harness::pageProcesses().empty());
}

TEST_F(WebHostTest, APurchaseWhosePageDiedInFlightShowsItsOrderOnRetryAndNeverBuysTwice) {
    // The submit reaches the stand-in and is held there while the page's
    // process is killed; it books when let go, before the retry or after it.
    const std::string submit = "/m/tpk/pay/submit.do";
    const std::string pay = "/m/tpk/pay/contract_pay.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D";
    auto orders = [&] {
        auto lock = service().state().lock();
        return service().state().ledger().ordersOf("20160001", "tpk");
    };
    logIn();
    for (bool bookedBeforeRetry : {true, false}) {
        const size_t before = orders().size();
        auto host = open(api(pay));
        ASSERT_EQ(eval(host, "document.title"), "产品购买");
        const nlohmann::json token = eval(host, "document.querySelector('input[name=token]').value");
        service().state().holdPath(submit, 1);
        eval(host, "$('amount').value = '2000'; $('password').value = '147258';"
                   "document.querySelector('button.primary').click();");
        ASSERT_TRUE(waitFor([&] { return service().state().heldCount(submit) == 1; })) << bookedBeforeRetry;
        killPageProcesses();
        ASSERT_TRUE(waitFor([&] { return showsNetworkError(host); }, 30)) << bookedBeforeRetry;
        auto book = [&] {
            service().state().releasePath(submit);
            return waitFor([&] { return orders().size() == before + 1; });
        };
        if (bookedBeforeRetry) {
            ASSERT_TRUE(book());
        }
        ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
        ASSERT_TRUE(waitLoaded(host, "/m/tpk/pay/contract_pay.do")) << bookedBeforeRetry;
        if (bookedBeforeRetry) {
            // The retried page is the order, not an empty form.
            EXPECT_EQ(eval(host, "document.title"), "购买成功");
            EXPECT_NE(eval(host, "document.body.innerText").get<std::string>().find(orders().front()->orderNo),
                      std::string::npos);
            EXPECT_EQ(eval(host, "document.getElementById('pay')"), nullptr);
        } else {
            // Still out: the retried page is the same view, its form the same
            // submission. Sent again, it comes to the one order.
            EXPECT_EQ(eval(host, "document.querySelector('input[name=token]').value"), token);
            ASSERT_TRUE(book());
            eval(host, "$('amount').value = '2000'; $('password').value = '147258';"
                       "document.querySelector('button.primary').click();");
            ASSERT_TRUE(waitLoaded(host, "/m/tpk/pay/result.do"));
            EXPECT_NE(eval(host, "document.body.innerText").get<std::string>().find(orders().front()->orderNo),
                      std::string::npos);
        }
        EXPECT_EQ(orders().size(), before + 1) << bookedBeforeRetry;
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}
