/*
 * Checks that without a reachable display every web view load fails, and the reason is written
 * once. The parent test runs this test program again, running only the child test, with DISPLAY
 * naming :64999 and kEnvironmentChildVariable set. That variable makes each of the two tests skip
 * in the process it does not belong to. The child makes two WebView loads and one WKWebView load,
 * then checks the delegate errors and its captured log lines. The parent checks the child's exit
 * status and its stderr.
 */
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "tests/platform/web/RunApart.h"

namespace {

constexpr const char* kEnvironmentChildVariable = "HARVEST_ENGINE_ENVIRONMENT_CHILD";

// Both WebViews share one recorder, so its errors should reach two and finished stay zero.
struct LoadRecorder : web::WebViewDelegate {
    void webViewDidFinishLoad(web::WebView&) override { ++finished; }
    void didFailLoadWithError(web::WebView&, const fnd::Error& e) override { errors.push_back(e); }
    int finished = 0;
    std::vector<fnd::Error> errors;
};

struct ChildNavigation : web::WKNavigationDelegate {
    void didFailProvisionalNavigation(web::WKWebView&, const web::WKNavigation&, const fnd::Error& e) override {
        errors.push_back(e);
    }
    std::vector<fnd::Error> errors;
};

// Matches may overlap, since each search restarts one character past the last match: "aaa" holds
// "aa" twice.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// This test program again, running only `test`, with no display it can open.
std::pair<int, std::string> runWithoutDisplay(const std::string& test) {
    // A display that is named but not there.
    return harness::runApart(test, {"DISPLAY=", "WAYLAND_DISPLAY="},
                             {"DISPLAY=:64999", std::string(kEnvironmentChildVariable) + "=1"});
}

} // namespace

class EngineEnvironmentTest : public harness::HarvestTest {};

// Run by the test below in a process of its own: there the engine cannot
// start, as the toolkit can start only once a process.
TEST_F(EngineEnvironmentTest, WithoutADisplayEveryPageFails) {
    if (!std::getenv(kEnvironmentChildVariable)) GTEST_SKIP() << "runs in the process the next test starts";
    // As the interactive app, whose log goes to a file.
    std::vector<std::string> lines;
    // The sink captures the local lines by reference, so it is reset to null at the end of the
    // test, before lines goes out of scope.
    fnd::Log::setSink([&](const std::string& line) { lines.push_back(line); });
    auto first = web::WebView::create();
    auto second = web::WebView::create();
    auto rec = std::make_shared<LoadRecorder>();
    first->setDelegate(rec);
    second->setDelegate(rec);
    net::HTTPRequest request;
    request.url = "https://127.0.0.1:9/m/a.html";
    first->loadRequest(request);
    second->loadHTMLString("<p>协议</p>", "https://127.0.0.1:9/");
    auto wk = web::WKWebView::create();
    auto nav = std::make_shared<ChildNavigation>();
    wk->setNavigationDelegate(nav);
    wk->loadHTMLString("<p>协议</p>", "");
    // Two failures through the WebView delegate and one provisional failure through the navigation
    // delegate.
    ASSERT_TRUE(waitFor([&] { return rec->errors.size() == 2 && nav->errors.size() == 1; }));
    fnd::Log::setSink(nullptr);
    EXPECT_EQ(rec->finished, 0);
    for (const auto& e : rec->errors) {
        EXPECT_EQ(e.code, fnd::url_error::kCannotConnectToHost);
        EXPECT_NE(e.description.find("cannot be opened"), std::string::npos) << e.description;
    }
    EXPECT_FALSE(web::WebEngine::shared().running());
    size_t said = 0;
    for (const auto& line : lines) said += count(line, "[web] web pages cannot show");
    // Three loads failed, but the reason appears exactly once in the log.
    EXPECT_EQ(said, 1u) << "said once in the log";
}

TEST_F(EngineEnvironmentTest, WithoutADisplayPagesFailAndStderrSaysWhyOnce) {
    if (std::getenv(kEnvironmentChildVariable)) GTEST_SKIP();
    const auto [status, err] = runWithoutDisplay("EngineEnvironmentTest.WithoutADisplayEveryPageFails");
    EXPECT_EQ(status, 0) << err;
    // The stderr message names the display the child was given.
    EXPECT_EQ(count(err, "[web] web pages cannot show: the display :64999 cannot be opened"), 1u) << err;
    EXPECT_NE(err.find("set DISPLAY to a running X server"), std::string::npos) << err;
}
