/*
 * Drives the pay page and the risk-test page of an in-process service through the real web engine,
 * then checks both the page's DOM and the service's ledger. SetUp starts the service and installs
 * its CA certificate in the global net config, so HTTPS loads to it can verify. TearDown releases
 * the view, then the service, then clears that config. load builds a fresh WebView with a Loads
 * delegate and sends a request carrying a new session's accessToken and purse headers. Each test
 * drives the page by evaluating script, waits on the delegate's counters for the next navigation,
 * and reads shared state only while holding the state lock.
 */
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/net/Config.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "service/Service.h"

namespace {

// Counts finished loads and keeps each load error's description, so a wait can end on either
// outcome. A test tells navigations apart by the count: 1 for the first page, 2 after a submit.
struct Loads : web::WebViewDelegate {
    void webViewDidFinishLoad(web::WebView&) override { ++finished; }
    void didFailLoadWithError(web::WebView&, const fnd::Error& e) override { errors.push_back(e.description); }
    int finished = 0;
    std::vector<std::string> errors;
};

// The fixed-term pay page in the real engine, filled and sent by its own
// script the way a finger would, over HTTPS with the session's header fields.
class PayPageEngineTest : public harness::HarvestTest {
protected:
    // The config is set only after start succeeds, because the certificate comes from the running
    // service. A failed ASSERT returns early and leaves the global config untouched.
    void SetUp() override {
        HarvestTest::SetUp();
        service = std::make_unique<svc::Service>();
        ASSERT_TRUE(service->start());
        net::Config config;
        config.trustedCAPEM = service->caCertificatePEM();
        net::Config::set(config);
    }
    // net::Config is global, so it is reset to its default here; otherwise the next test would
    // still trust this service's CA.
    void TearDown() override {
        view.reset();
        service.reset();
        net::Config::set({});
        HarvestTest::TearDown();
    }
    // Loads a page of the stand-in as the host does: with the session's header fields.
    std::shared_ptr<Loads> load(const std::string& path) {
        view = web::WebView::create();
        EXPECT_NE(view->engineView(), nullptr) << web::WebEngine::shared().error();
        auto loads = std::make_shared<Loads>();
        // With no engine view, the delegate comes back unused and finished stays 0, so the
        // caller's ASSERT_EQ fails instead of a null view being used.
        if (!view->engineView()) return loads;
        view->setDelegate(loads);
        // The ledger checks later query this same customer id, 20160001.
        svc::Session session = service->state().createSession("20160001");
        net::HTTPRequest request;
        request.url = service->baseURL() + path;
        request.headers.set("accessToken", session.accessToken);
        request.headers.set("purse", session.purse);
        request.timeout = 10;
        view->loadRequest(request);
        // The wait also ends on the first error, so a failed load is reported below instead of
        // running to a timeout.
        EXPECT_TRUE(waitFor([&] { return loads->finished == 1 || !loads->errors.empty(); }));
        EXPECT_TRUE(loads->errors.empty()) << (loads->errors.empty() ? "" : loads->errors[0]);
        return loads;
    }
    std::string eval(const std::string& script) { return view->stringByEvaluatingJavaScriptFromString(script); }
    // The page's pixels in the sandbox (and in HARVEST_SNAPSHOT_DIR when set, to look at).
    void snapshot(const std::string& name) {
        const std::string png = sandbox() + "/" + name;
        // The optional tells "callback not yet called" apart from "called with false".
        std::optional<bool> shot;
        view->engineView()->snapshot(png, [&](bool ok) { shot = ok; });
        ASSERT_TRUE(waitFor([&] { return shot.has_value(); }));
        EXPECT_TRUE(*shot);
        // The copy happens only when the variable is set. The sandbox copy is always written.
        if (const char* dir = std::getenv("HARVEST_SNAPSHOT_DIR"))
            std::filesystem::copy_file(png, std::filesystem::path(dir) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    std::unique_ptr<svc::Service> service;
    std::shared_ptr<web::WebView> view;
};

TEST_F(PayPageEngineTest, ARefusalShowsInThePageAndTheSecondTryBuys) {
    auto loads = load("/m/tpk/pay/contract_pay.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D");
    ASSERT_EQ(loads->finished, 1);
    EXPECT_EQ(eval("document.title"), "产品购买");
    EXPECT_EQ(eval("document.getElementById('amount').placeholder"), "购买金额");
    EXPECT_EQ(eval("document.querySelector('button.primary').textContent"), "确认购买");
    // The page session's cookie is the page's own: its script cannot read it.
    EXPECT_EQ(eval("document.cookie").find("H5SESSION"), std::string::npos);
    snapshot("pay-before.png");

    // An amount of 999 is below the page's minimum of 1,000.00, so the submit is refused in place
    // and no navigation follows.
    eval("document.getElementById('amount').value = '999';"
         "document.getElementById('password').value = '147258';"
         "document.querySelector('button.primary').click();");
    ASSERT_TRUE(waitFor([&] { return !eval("document.getElementById('message').textContent").empty(); }));
    EXPECT_EQ(eval("document.getElementById('message').textContent"), "购买金额不能低于1,000.00元");
    // After a refusal the button must be enabled again, or the second try below could not be sent.
    EXPECT_EQ(eval("String(document.querySelector('button.primary').disabled)"), "false");

    eval("document.getElementById('amount').value = '2000';"
         "document.querySelector('button.primary').click();"
         "document.querySelector('button.primary').click();");  // the second tap comes to nothing
    // Waiting for the second finished load: the first was the initial page, so this one is the
    // result page after the accepted submit.
    ASSERT_TRUE(waitFor([&] { return loads->finished == 2 || !loads->errors.empty(); }));
    EXPECT_EQ(eval("document.title"), "购买成功");
    EXPECT_NE(eval("document.body.innerText").find("2,000.00元"), std::string::npos);
    {
        // The ledger is read under the state lock, because the service handles requests on its
        // own.
        auto lock = service->state().lock();
        EXPECT_EQ(service->state().ledger().soldQuota("Q1ZN+dHBr/MDAx="), 11800000);
        // Exactly one order proves the double tap above bought only once.
        EXPECT_EQ(service->state().ledger().ordersOf("20160001", "tpk").size(), 1u);
    }
    snapshot("pay-after.png");
}

TEST_F(PayPageEngineTest, TheRiskTestTakesItsAnswersFromTheChosenButtons) {
    auto loads = load("/m/risktest/risktest_range.do");
    ASSERT_EQ(loads->finished, 1);
    EXPECT_EQ(eval("document.title"), "风险测评");
    snapshot("risk-test.png");
    // Submitting with no answer chosen is refused with a prompt for the first question, and
    // nothing navigates.
    eval("document.querySelector('button.primary').click()");
    ASSERT_TRUE(waitFor([&] { return !eval("document.getElementById('message').textContent").empty(); }));
    EXPECT_EQ(eval("document.getElementById('message').textContent"), "请回答第1题");
    // Every question's last answer, as taps on the buttons would choose them.
    eval("var d = document.querySelectorAll('input[value=D]'); for (var i = 0; i < d.length; ++i) d[i].click();"
         "document.querySelector('button.primary').click();");
    // Choosing D on every question must reach the result page. The ledger then records level 5 for
    // the customer.
    ASSERT_TRUE(waitFor([&] { return loads->finished == 2 || !loads->errors.empty(); }));
    EXPECT_EQ(eval("document.title"), "测评结果");
    EXPECT_EQ(eval("document.getElementById('level').textContent"), "激进型");
    auto lock = service->state().lock();
    const svc::RiskResult* risk = service->state().ledger().risk("20160001");
    ASSERT_NE(risk, nullptr);
    EXPECT_EQ(risk->level, 5);
}

} // namespace
