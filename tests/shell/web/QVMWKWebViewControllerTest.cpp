/*
 * Checks the WebKit page host against the real engine. The tests cover which requests carry the
 * session headers and cookies, when the cookie field is built, how the user agent is registered,
 * progress, title and back-forward over real history, the silent cancel of the login response, the
 * script panels, page messages and freeing of the host, and the agreement page's rendering and its
 * recovery after the page process is killed. The fixture learns of navigation events only from the
 * host's log, so openWK and waitFinished count log lines before an action and wait for the count
 * to rise. evaluate runs scripts through the engine and turns an error into text, so a failing
 * expectation shows it.
 */
#include <algorithm>
#include <cmath>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/CookieStore.h"
#include "platform/net/URLParts.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/TextField.h"
#include "platform/web/EngineView.h"
#include "platform/web/UserAgent.h"
#include "shell/web/QVMHTMLViewController.h"
#include "shell/web/QVMWKWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/platform/web/PageProcesses.h"
#include "tests/shell/web/WebHostFixture.h"

using harness::UIDriver;
using nlohmann::json;

// The WebKit page host on the real engine, with pages of the stand-in.
class WKHostTest : public WebHostTest {
protected:
    // How often the host has heard a navigation event (it only logs them).
    size_t heard(const std::string& event) {
        // Reads the log under its mutex; each line that contains the event name counts once.
        std::lock_guard lock(logMutex_);
        size_t n = 0;
        for (const auto& line : log_)
            if (line.find(event) != std::string::npos) ++n;
        return n;
    }
    // Pushes the host and waits for its first page to finish or fail.
    std::shared_ptr<QVMWKWebViewController> openWK(const std::string& address,
                                                   const std::shared_ptr<ui::ProgressView>& bar = nullptr) {
        // Counts the end events before pushing, so only an end of this host's first load satisfies
        // the wait, and the web view must also have stopped loading; a failed load still returns
        // the host.
        const size_t ended = heard("didFinishNavigation") + heard("didFailProvisionalNavigation");
        auto host = QVMWKWebViewController::initWithString(address);
        // Set before the push so the first load's progress reaches the bar.
        host->progressView = bar;
        nav->pushViewController(host, false);
        EXPECT_TRUE(waitFor([&] {
            return heard("didFinishNavigation") + heard("didFailProvisionalNavigation") > ended && !host->webView->isLoading();
        })) << address;
        return host;
    }
    bool waitFinished(size_t finishes) { return waitFor([&] { return heard("didFinishNavigation") >= finishes; }); }

    // Runs a script in the page and waits for its result (an error shows as
    // its text, so a failed check tells what the engine said).
    json evaluate(const std::shared_ptr<QVMWKWebViewController>& host, const std::string& script) {
        // The callback owns its own copy of the shared pointer, so an answer that arrives after a
        // timed-out wait still writes to live memory.
        auto out = std::make_shared<std::optional<json>>();
        host->webView->evaluateJavaScript(script, [out](const json& r, const std::optional<fnd::Error>& error) {
            // Success stores the result; failure stores "error: " followed by the description and
            // each userInfo pair as " key=value".
            if (!error) return void(*out = r);
            std::string text = "error: " + error->description;
            for (const auto& [key, value] : error->userInfo) text += " " + key + "=" + value;
            *out = json(text);
        });
        EXPECT_TRUE(waitFor([&] { return out->has_value(); })) << script;
        // A timeout yields the text "no answer" instead of an empty value.
        return out->value_or(json("no answer"));
    }
    // A page of `base` made to order.
    static std::string reply(const std::string& base, const std::string& html) {
        // Content type and body are percent-encoded separately, so markup with quotes and
        // ampersands stays inside the one body parameter.
        return base + "/__test/reply?contentType=" + net::percentEncode("text/html;charset=UTF-8") +
               "&body=" + net::percentEncode(html);
    }
};

TEST_F(WKHostTest, SessionFieldsReachTheAPIHostOnlyOnEveryHop) {
    auto session = logIn();
    // The API page comes by a redirect of its own host and pulls a picture
    // and a frame from a second origin (the same server under another name).
    const std::string apiPage = reply(service().baseURL(), "<title>禾澜通</title><img src='" + reply(foreign(""), "p") +
                                                               "&pixel'><iframe src='" + reply(foreign(""), "f") +
                                                               "&frame'></iframe>");
    // redirectURL routes the request through the API host's redirect before it reaches the page.
    auto host = openWK(redirectURL(apiPage));
    EXPECT_TRUE(waitFor([&] { return host->title() == "禾澜通"; }));
    EXPECT_EQ(evaluate(host, "typeof QVMZoqApp"), "undefined") << "no bridge in this host";
    // Finds the first reply request whose query carries the marker; the pixel and frame addresses
    // append "&pixel" and "&frame" so the two can be told apart.
    auto marked = [&](const std::string& param) -> std::optional<svc::ServiceRequest> {
        for (const auto& r : requests("/__test/reply"))
            if (r.hasParam(param)) return r;
        return std::nullopt;
    };
    ASSERT_TRUE(waitFor([&] { return marked("pixel") && marked("frame"); }));

    const auto redirect = requests("/__test/redirect").at(0);
    const auto page = requests("/__test/reply").at(0);
    // Both the redirect hop and the page carry the service header, the h5 api field, the access
    // token and all four purse cookies.
    for (const auto* seen : {&redirect, &page}) {
        SCOPED_TRACE(seen->path);
        EXPECT_EQ(seen->header("abc"), QVMWKWebViewController::kDefaultServiceHeader);
        EXPECT_EQ(seen->header("api"), "h5");
        EXPECT_EQ(seen->header("accessToken"), session.accessToken);
        EXPECT_EQ(seen->cookie("PURSE"), session.purse);
        EXPECT_EQ(seen->cookie("purseid"), session.purseId);
        EXPECT_EQ(seen->cookie("pursesign"), session.purseSign);
        EXPECT_EQ(seen->cookie("pursetimestamp"), session.purseTimestamp);
    }
    // They were the page request's own: the client's store never gets them.
    for (const auto& c : net::CookieStore::shared()->cookies()) EXPECT_NE(c.value, session.purse) << c.name;

    // Neither the second origin's picture and frame, nor a page of another
    // origin that a redirect of the API host sends to, nor another host's page.
    svc::Service& other = otherOrigin();
    // A 307 redirect from the API host to another origin must not carry the fields onward; the
    // first host keeps its title.
    openWK(redirectURL(reply(other.baseURL(), "<title>away</title>"), 307));
    EXPECT_EQ(host->title(), "禾澜通");
    openWK(foreign("/m/demo/next.do"));
    // Four requests: the pixel, the frame, the other origin's page and the foreign page; none may
    // carry any of the nine fields.
    std::vector<svc::ServiceRequest> seen = {*marked("pixel"), *marked("frame")};
    for (const auto& r : other.state().requestLog("/__test/reply")) seen.push_back(r);
    for (const auto& r : requests("/m/demo/next.do")) seen.push_back(r);
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& r : seen)
        for (const char* field : {"abc", "api", "accessToken", "passportId", "mobile", "purse", "purseid", "Cookie",
                                  "X-Harvest-Session-Scope"})
            EXPECT_EQ(r.header(field), "") << r.path << "?" << r.query.substr(0, 40) << " " << field;

    // The service header is a setting.
    fnd::Settings::shared()->setString(QVMWKWebViewController::kServiceHeaderSetting, "0123456789abcdef0123456789abcdef");
    // A host built after the setting changes takes its abc header from the setting.
    EXPECT_EQ(QVMWKWebViewController::initWithString(api("/m/x.do"))->pageRequest().headers.value("abc"),
              "0123456789abcdef0123456789abcdef");
}

TEST_F(WKHostTest, NoCookieFieldUnlessAllFourSessionValuesExist) {
    auto host = QVMWKWebViewController::initWithString(api("/m/demo/index.do"));
    // The Cookie field follows the user's values at each pageRequest call: the same host gains it
    // once the fourth value is set.
    EXPECT_FALSE(host->pageRequest().headers.has("Cookie")) << "nobody logged in";
    logIn(false); // three of the four
    EXPECT_FALSE(host->pageRequest().headers.has("Cookie"));
    // getCookies reports nothing too while a value is missing.
    EXPECT_FALSE(QVMWKWebViewController::getCookies());
    QVMUser::sharedUser()->setPursetimestamp("1700000000");
    EXPECT_TRUE(host->pageRequest().headers.has("Cookie"));
}

TEST_F(WKHostTest, UserAgentIsRegisteredWithAnAccessTokenButTheTokenNeverIs) {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    QVMWKWebViewController::initWithString(api("/m/x.do"));
    // Building a host while nobody is logged in registers no UserAgent default.
    EXPECT_TRUE(defaults->objectForKey("UserAgent").is_null());
    logIn();
    auto host = openWK(api("/m/demo/index.do"));
    // After logging in and loading a page, the engine's agent equals the shared constant, the page
    // request sends it, and the token is never stored under its own key.
    EXPECT_EQ(web::userAgent(), QVMBaseWebViewController::kWebUserAgent);
    EXPECT_TRUE(defaults->objectForKey("accessToken").is_null());
    EXPECT_EQ(requests("/m/demo/index.do").at(0).header("User-Agent"), QVMBaseWebViewController::kWebUserAgent);
}

TEST_F(WKHostTest, ProgressTitleAndBackOverRealHistory) {
    auto bar = ui::ProgressView::create();
    auto host = openWK(api("/m/demo/index.do"), bar);
    EXPECT_TRUE(waitFor([&] { return host->title() == "禾澜通"; }));
    // The bar reaches 1.0 when loading ends, and its alpha is 0 after the fade duration.
    EXPECT_FLOAT_EQ(bar->progress(), 1.0f);
    runFor(QVMWKWebViewController::kProgressFadeDuration);
    EXPECT_EQ(bar->alpha(), 0) << "faded once loading stopped";

    // Later waits count finishes relative to this one: +1 for the second page, +2 for going back
    // to the first.
    const size_t finishes = heard("didFinishNavigation");
    evaluate(host, "location.href = '/m/demo/next.do'");
    ASSERT_TRUE(waitFinished(finishes + 1));
    EXPECT_TRUE(waitFor([&] { return host->title() == "第二页"; })) << "the title may follow the finish";
    host->goback();
    ASSERT_TRUE(waitFinished(finishes + 2));
    EXPECT_EQ(host->webView->URL(), api("/m/demo/index.do"));
    EXPECT_TRUE(waitFor([&] { return host->title() == "禾澜通"; }));
    // The next wait expects +3, one more finish than before these two calls, with the second
    // page's title.
    host->goback(); // nothing before the first page
    host->gofarward();
    ASSERT_TRUE(waitFinished(finishes + 3));
    EXPECT_TRUE(waitFor([&] { return host->title() == "第二页"; }));
}

TEST_F(WKHostTest, LoginResponseIsCancelledSilently) {
    // openWK returns on the provisional failure that the cancel causes; the server still saw the
    // request once, and the host shows no title and presents nothing.
    auto host = openWK(api("/m/user/login.do?from=wk"));
    EXPECT_EQ(requests("/m/user/login.do").size(), 1u);
    EXPECT_EQ(heard("didFailProvisionalNavigation"), 1u);
    EXPECT_EQ(host->webView->title(), "");
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(WKHostTest, ScriptPanelsShowFixedTextsAndThePageWaitsForTheAnswer) {
    auto host = openWK(api("/m/demo/index.do"));
    // Each case gives the script, the expected panel title, message and button to tap, optional
    // typed text, the number of actions and the value the script then returns.
    struct Case {
        std::string script, title, message, button;
        std::optional<std::string> typed;
        size_t actions;
        json result;
    };
    for (const auto& c : {
             // confirm appears twice so that both buttons are checked: one gives true, the other
             // false.
             Case{"alert('账户余额 100'); 'done'", "alert", "JS调用alert", "确定", std::nullopt, 1, "done"},
             Case{"confirm('继续?')", "confirm", "JS调用confirm", "确定", std::nullopt, 2, true},
             Case{"confirm('继续?')", "confirm", "JS调用confirm", "取消", std::nullopt, 2, false},
             Case{"prompt('姓名', '默认')", "textinput", "JS调用输入框", "确定", "张三", 1, "张三"},
         }) {
        SCOPED_TRACE(c.script + " " + c.button);
        auto out = std::make_shared<std::optional<json>>();
        // The engine calls back only after the panel is answered, so out stays empty while the
        // panel is up.
        host->webView->evaluateJavaScript(c.script, [out](const json& r, const std::optional<fnd::Error>&) { *out = r; });
        ASSERT_TRUE(waitFor([] { return UIDriver::visibleAlert() != nullptr; }));
        auto alert = UIDriver::visibleAlert();
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message) << "never the page's text";
        EXPECT_EQ(alert->actions().size(), c.actions);
        EXPECT_EQ(alert->textFields().size(), c.typed ? 1u : 0u);
        if (c.typed) {
            // The prompt's field shows red text, and the typed text becomes the prompt's result.
            EXPECT_EQ(alert->textFields()[0]->textColor(), ui::Color::redColor());
            alert->textFields()[0]->setText(*c.typed);
        }
        EXPECT_FALSE(out->has_value()) << "the page waits";
        EXPECT_TRUE(UIDriver::tapAlertAction(c.button));
        runFor(1); // the panel leaves, then its action runs
        ASSERT_TRUE(waitFor([&] { return out->has_value(); }));
        EXPECT_EQ(**out, c.result);
    }
}

TEST_F(WKHostTest, PageMessagesAreIgnoredAndTheHostIsFreedWithItsScreen) {
    auto host = openWK(api("/m/demo/index.do"));
    // The host registers a funId message handler; posting to it returns normally and leaves the
    // page loaded with nothing pushed or presented.
    EXPECT_EQ(evaluate(host, "typeof window.webkit.messageHandlers.funId.postMessage"), "function");
    EXPECT_EQ(evaluate(host, "window.webkit.messageHandlers.funId.postMessage({ share: 1 }); 'sent'"), "sent");
    EXPECT_EQ(evaluate(host, "document.title"), "禾澜通") << "the page goes on";
    runFor(1);
    EXPECT_EQ(stack().back(), host);
    EXPECT_FALSE(host->presentedViewController());
    // Once the test drops its reference and the stack pops the host, the weak pointer must expire,
    // so no other owner is left.
    std::weak_ptr<QVMWKWebViewController> weak = host;
    host.reset();
    nav->popViewControllerAnimated(false);
    runFor(1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WKHostTest, AgreementPageRendersTheResourceWithOrWithoutAUser) {
    const std::string html = QVMHTMLViewController::registerAgreementHTML();
    ASSERT_NE(html.find("<title>禾澜通用户注册协议</title>"), std::string::npos);
    // Runs once logged out and once logged in; the page must render either way.
    for (bool loggedIn : {false, true}) {
        SCOPED_TRACE(loggedIn);
        if (loggedIn) logIn();
        auto page = std::make_shared<QVMHTMLViewController>();
        page->url = html;
        nav->pushViewController(page, false);
        // Waits until the view exists and the document's title is in place; the bar shows its own
        // fixed title.
        ASSERT_TRUE(waitFor([&] { return page->webView && page->webView->title() == "禾澜通用户注册协议"; }));
        EXPECT_EQ(page->navigationItem()->title(), "注册协议");
        const json text = [&] {
            auto out = std::make_shared<std::optional<json>>();
            page->webView->evaluateJavaScript("document.body.innerText",
                                              [out](const json& r, const std::optional<fnd::Error>&) { *out = r; });
            EXPECT_TRUE(waitFor([&] { return out->has_value(); }));
            return out->value_or(json());
        }();
        ASSERT_TRUE(text.is_string());
        EXPECT_NE(text.get<std::string>().find("一、账户"), std::string::npos);
        // Laid out and drawn: dark text on the page's light ground, in the
        // web view's size in the screen's pixels (a page laid out in fewer
        // would show at half width).
        const std::string png = sandbox() + "/agreement.png";
        std::optional<bool> shot;
        page->webView->engineView()->snapshot(png, [&](bool ok) { shot = ok; });
        ASSERT_TRUE(waitFor([&] { return shot.has_value(); }));
        ASSERT_TRUE(*shot);
        auto image = gfx::Image::fromFile(png);
        ASSERT_TRUE(image);
        // Pixel scale, rounded and at least 1: a scale of 2 expects 750 by 1206 pixels, a scale of
        // 3 expects 1125 by 1809.
        const int zoom = static_cast<int>(std::max(1.0, std::round(gfx::Screen::main()->scale())));
        EXPECT_EQ(image->pixelWidth(), 375 * zoom);
        EXPECT_EQ(image->pixelHeight(), (667 - 64) * zoom);
        // Counts pixels whose bytes at bits 16, 8 and 0 are all below 0x80; more than 1000 of them
        // means text was drawn.
        size_t dark = 0;
        for (uint32_t p : image->pixels())
            if (((p >> 16) & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && (p & 0xFF) < 0x80) ++dark;
        EXPECT_GT(dark, 1000u);
        EXPECT_TRUE(service().state().requestLog().empty()) << "nothing goes to the network";
        nav->popViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(WKHostTest, AgreementPageWhosePageProcessEndedShowsTheErrorAndRetryBringsItBack) {
    auto page = std::make_shared<QVMHTMLViewController>();
    page->url = QVMHTMLViewController::registerAgreementHTML();
    nav->pushViewController(page, false);
    ASSERT_TRUE(waitFor([&] { return page->webView && page->webView->title() == "禾澜通用户注册协议"; }));
    // Kills every page process with SIGKILL; the host must then show its loading-state view
    // attached, in state 1.
    for (pid_t pid : harness::pageProcesses()) kill(pid, SIGKILL);
    const auto errorShown = [&] {
        return page->loadingStateView()->superview() != nullptr && page->loadingStateView()->loadingState() == 1;
    };
    // Longer waits of 30 give the engine time to report the ended process and later to reload.
    ASSERT_TRUE(waitFor(errorShown, 30));
    // Tapping the error text retries; the title returning while the error view is gone shows that
    // the page recovered.
    ASSERT_TRUE(harness::UIDriver::tapText("网络错误"));
    ASSERT_TRUE(waitFor([&] { return page->webView->title() == "禾澜通用户注册协议"; }, 30));
    EXPECT_FALSE(errorShown()) << "the page shows, not the error over it";
    nav->popViewControllerAnimated(false);
    runFor(1);
}
