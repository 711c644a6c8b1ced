/*
 * Exercises the WebKit-like view on the real web engine, with pages served by the test service;
 * delegates for navigation, script panels and script messages record what they hear as text or
 * JSON. Each test drives the view and waits on the run loop for those records. The fixture builds
 * a fresh view with a recording navigation delegate per test. open starts a load and load waits
 * for its finish or failure, while start and evaluate run scripts whose completion always arrives
 * in a later turn. Navigation can hold action decisions and Panels holds each panel's completion,
 * so a test can answer them itself.
 */
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/net/URLParts.h"
#include "platform/web/EngineView.h"
#include "platform/web/WKWebView.h"
#include "platform/web/WebEngine.h"
#include "tests/platform/net/StandInFixture.h"

using nlohmann::json;
using namespace web;

namespace {

// Collects every script message as its handler name and JSON body, in arrival order.
struct Handler : WKScriptMessageHandler {
    void didReceiveScriptMessage(WKUserContentController&, const WKScriptMessage& message) override {
        messages.push_back({message.name(), message.body()});
        // Each message must carry the web view it came from.
        EXPECT_TRUE(message.webView() != nullptr);
    }
    std::vector<std::pair<std::string, json>> messages;
};

// Records every call; action decisions wait for the test while `hold` is set.
struct Navigation : WKNavigationDelegate {
    void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction& action,
                                         std::function<void(WKNavigationActionPolicy)> decide) override {
        // The action is recorded before any decision, so a held action still shows up in events.
        events.push_back("action " + action.request.url);
        // Refused: an address with the raw parameter "blocked" (not one that carries it encoded).
        const auto policy = action.request.url.find("&blocked") == std::string::npos ? WKNavigationActionPolicy::Allow
                                                                                      : WKNavigationActionPolicy::Cancel;
        // While hold is set the decision is only stored; the engine waits until the test calls the
        // stored closure, which lets a test prove nothing is fetched before an answer.
        if (hold)
            held.push_back([decide, policy] { decide(policy); });
        else
            decide(policy);
    }
    void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse& r,
                                           std::function<void(WKNavigationResponsePolicy)> decide) override {
        // Subframe responses are allowed without being recorded, so the event lists only ever show
        // main-frame responses.
        if (!r.forMainFrame) return decide(WKNavigationResponsePolicy::Allow);
        events.push_back("response " + std::to_string(r.response.statusCode));
        // A main-frame response whose URL contains login.do is refused; the refusals test expects
        // that to end as a provisional failure with the policy-change code.
        decide(r.url().find("login.do") != std::string::npos ? WKNavigationResponsePolicy::Cancel
                                                              : WKNavigationResponsePolicy::Allow);
    }
    void didStartProvisionalNavigation(WKWebView&, const WKNavigation&) override { events.push_back("start"); }
    void didReceiveServerRedirectForProvisionalNavigation(WKWebView&, const WKNavigation&) override {
        events.push_back("redirect");
    }
    void didCommitNavigation(WKWebView&, const WKNavigation&) override { events.push_back("commit"); }
    void didFinishNavigation(WKWebView&, const WKNavigation&) override {
        events.push_back("finish");
        ++finished;
    }
    void didFailProvisionalNavigation(WKWebView&, const WKNavigation&, const fnd::Error& e) override {
        events.push_back("failProvisional " + std::to_string(e.code));
        ++failed;
    }
    void didFailNavigation(WKWebView&, const WKNavigation&, const fnd::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
        ++failed;
    }
    // Hands back the events so far and leaves the list empty, so each check sees only what
    // happened since the last take.
    std::vector<std::string> take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
    bool hold = false;
    std::vector<std::function<void()>> held;
    // load() compares these counters before and after a load to tell that one more load finished
    // or failed.
    int finished = 0, failed = 0;
};

// Keeps each panel's completion for the test to answer.
struct Panels : WKUIDelegate {
    void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& m, const WKFrameInfo&,
                                            std::function<void()> done) override {
        shown.push_back("alert " + m);
        // Each panel replaces answer with a closure that completes it; the alert ignores the
        // answer text.
        answer = [done](const std::string&) { done(); };
    }
    void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& m, const WKFrameInfo& frame,
                                              std::function<void(bool)> done) override {
        shown.push_back("confirm " + m + " @" + frame.url);
        // Only the exact text "yes" confirms; any other answer, "no" included, declines.
        answer = [done](const std::string& a) { done(a == "yes"); };
    }
    void runJavaScriptTextInputPanelWithPrompt(WKWebView&, const std::string& m, const std::string& d,
                                               const WKFrameInfo&,
                                               std::function<void(std::optional<std::string>)> done) override {
        shown.push_back("prompt " + m + " [" + d + "]");
        // The answer "cancel" completes with no value, as a dismissed prompt would; anything else
        // is returned as typed.
        answer = [done](const std::string& a) {
            if (a == "cancel")
                done(std::nullopt);
            else
                done(a);
        };
    }
    std::vector<std::string> shown;
    // Null while no panel waits; tests wait for it to be set and clear it when they answer or drop
    // it.
    std::function<void(const std::string&)> answer;
};

// The WebKit-like view on the real engine, with pages of the stand-in.
class WKWebViewTest : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        svc::registerTestPageEndpoints(service());
        view = WKWebView::create();
        // ASSERT_NE ends SetUp early when the engine has no view, and the engine's error text says
        // why.
        ASSERT_NE(view->engineView(), nullptr) << WebEngine::shared().error();
        nav = std::make_shared<Navigation>();
        view->setNavigationDelegate(nav);
    }
    void TearDown() override {
        view.reset();
        StandInTest::TearDown();
    }

    // Requests the service logged for a path; tests use it to show that a refused load never
    // reached the server.
    std::vector<svc::ServiceRequest> requests(const std::string& path) { return service().state().requestLog(path); }
    // A page of the stand-in made to order.
    std::string page(const std::string& html) const {
        // The content type and the HTML are both percent-encoded into the query, so characters
        // such as & or # in the HTML cannot cut the address short.
        return service_->baseURL() + "/__test/reply?contentType=" +
               net::percentEncode("text/html;charset=UTF-8") + "&body=" + net::percentEncode(html);
    }
    void open(const std::string& url) {
        net::HTTPRequest request;
        request.url = url;
        view->loadRequest(request);
    }
    // Opens and waits for the finish (or a failure).
    bool load(const std::string& url) {
        // Counters are read first so only this load counts. The result is true only if it finished
        // with no new failure: with finished 1 and failed 0 before, a refused response raises
        // failed to 1 and load returns false. It is also false if the wait times out.
        const int finished = nav->finished, failed = nav->failed;
        open(url);
        return waitFor([&] { return nav->finished > finished || nav->failed > failed; }) && nav->failed == failed;
    }

    // Starts the evaluation; the result lands in the returned slot.
    struct Evaluation {
        std::optional<json> result;
        std::optional<fnd::Error> error;
        bool done = false;
    };
    // Shared so the completion, which runs after this returns, fills a slot the test still holds.
    std::shared_ptr<Evaluation> start(const std::string& script) {
        auto out = std::make_shared<Evaluation>();
        view->evaluateJavaScript(script, [out](const json& r, const std::optional<fnd::Error>& e) {
            out->result = r;
            out->error = e;
            out->done = true;
        });
        EXPECT_FALSE(out->done) << "always in a later turn";
        return out;
    }
    // Returns a copy of the slot; if the wait times out, done is false and result and error are
    // empty.
    Evaluation evaluate(const std::string& script) {
        auto out = start(script);
        EXPECT_TRUE(waitFor([&] { return out->done; })) << script;
        return *out;
    }

    std::shared_ptr<WKWebView> view;
    std::shared_ptr<Navigation> nav;
};

TEST_F(WKWebViewTest, DelegateDecidesAndHearsEveryStepOverRealHistory) {
    // Page one links to page two through an anchor whose href is two's full address.
    const std::string two = page("<title>二</title><p>二</p>");
    const std::string one = page("<title>一</title><a id='next' href='" + two + "'>下一页</a>");

    // The navigation waits for the delegate's answer.
    nav->hold = true;
    open(one);
    // The decision is held, so only the action is recorded and no request has reached the service
    // yet.
    ASSERT_TRUE(waitFor([&] { return !nav->held.empty(); }));
    EXPECT_EQ(nav->take(), std::vector<std::string>{"action " + one});
    EXPECT_TRUE(requests("/__test/reply").empty());
    nav->hold = false;
    // hold is cleared before answering, so any later actions of this load are decided at once.
    nav->held[0]();
    ASSERT_TRUE(waitFor([&] { return nav->finished == 1; }));
    EXPECT_EQ(nav->take(), (std::vector<std::string>{"start", "response 200", "commit", "finish"}));
    EXPECT_TRUE(waitFor([&] { return view->title() == "一"; })) << "the title may follow the finish";
    EXPECT_EQ(view->URL(), one);
    EXPECT_FALSE(view->canGoBack());

    // A link the page follows, then back over the engine's history.
    evaluate("document.getElementById('next').click()");
    ASSERT_TRUE(waitFor([&] { return nav->finished == 2; }));
    // Only the first event is checked: the click's action must carry the second page's address.
    EXPECT_EQ(nav->take().front(), "action " + two);
    EXPECT_TRUE(waitFor([&] { return view->title() == "二"; }));
    ASSERT_TRUE(view->canGoBack());
    view->goBack();
    // Going back runs a full load through the delegate again, so finished reaches 3.
    ASSERT_TRUE(waitFor([&] { return nav->finished == 3; }));
    EXPECT_EQ(view->URL(), one);
    EXPECT_TRUE(waitFor([&] { return view->title() == "一"; }));
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());

    // A server redirect: its new request is decided, then heard, before the response.
    nav->take();
    ASSERT_TRUE(load(redirectURL(two)));
    EXPECT_EQ(nav->take(), (std::vector<std::string>{"action " + redirectURL(two), "start", "action " + two, "redirect",
                                                     "response 200", "commit", "finish"}));
}

TEST_F(WKWebViewTest, RefusalsAndFailuresKeepThePageOnShow) {
    const std::string home = page("<title>首页</title>");
    ASSERT_TRUE(load(home));
    // True if any request logged at the reply endpoint carries the marker as a query parameter.
    auto reached = [&](const std::string& marker) {
        for (const auto& r : requests("/__test/reply"))
            if (r.hasParam(marker)) return true;
        return false;
    };

    // A refused action goes nowhere and tells nobody: the next load's events follow.
    nav->take();
    // The raw &blocked parameter matches the delegate's refusal test.
    const std::string blocked = url("/__test/reply?body=x&blocked");
    open(blocked);
    // A refused action raises neither finish nor failure, so load() could not wait on it; the
    // first event is enough before the next load.
    ASSERT_TRUE(waitFor([&] { return !nav->events.empty(); }));
    ASSERT_TRUE(load(home));
    EXPECT_EQ(nav->take(), (std::vector<std::string>{"action " + blocked, "action " + home, "start", "response 200",
                                                     "commit", "finish"}));
    EXPECT_FALSE(reached("blocked"));
    // A frame's navigation is decided too; refused, the page still finishes.
    const std::string framed = page("<title>框</title><iframe src='" + blocked + "&frame'></iframe>");
    // The frame's address still contains &blocked and is refused, while the main page finishes and
    // load returns true.
    ASSERT_TRUE(load(framed));
    const auto events = nav->take();
    EXPECT_NE(std::find(events.begin(), events.end(), "action " + blocked + "&frame"), events.end());
    EXPECT_FALSE(reached("frame"));
    ASSERT_TRUE(load(home));

    // A refused response, and a server that is not there: provisional failures with their codes.
    const std::string gone = [&] {
        svc::Service closed;
        EXPECT_TRUE(closed.start());
        return closed.baseURL() + "/m/a.do";
    }();
    struct Case {
        std::string url;
        long code;
    };
    // The first URL is refused at its response because it contains login.do; the second cannot
    // connect. Both must fail provisionally after their action and start, leaving the home page's
    // title on show.
    for (const auto& c : {Case{url("/__test/reply?body=x&login.do"), kFrameLoadInterruptedByPolicyChange},
                          Case{gone, fnd::url_error::kCannotConnectToHost}}) {
        SCOPED_TRACE(c.url);
        nav->take();
        EXPECT_FALSE(load(c.url));
        const auto events = nav->take();
        // At least action, start and the failure; a refused response also logs a response line
        // between them, so only the ends are checked by position.
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), "action " + c.url);
        EXPECT_EQ(events[1], "start");
        EXPECT_EQ(events.back(), "failProvisional " + std::to_string(c.code));
        EXPECT_EQ(view->title(), "首页");
    }
    EXPECT_TRUE(reached("login.do")) << "refused after its response";

    // A text the platform makes no URL of (the agreement's HTML) loads nothing.
    open("<html><body>协议正文</body></html>");
    // An empty address likewise yields no event, so the next load's action comes first.
    open("");
    ASSERT_TRUE(load(home));
    EXPECT_EQ(nav->take().front(), "action " + home);
}

TEST_F(WKWebViewTest, ScriptPanelsWaitForTheirAnswer) {
    auto panels = std::make_shared<Panels>();
    view->setUIDelegate(panels);
    ASSERT_TRUE(load(page("<title>t</title>")));
    // One script opens five panels in turn; each blocks the script until answered, so the
    // evaluation stays pending throughout.
    auto out = start("[alert('hi'), confirm('ok?'), confirm('no?'), prompt('name', 'x'), prompt('p')]");
    // Answers in panel order: the alert's is ignored, "yes" gives true, "no" gives false, "typed"
    // is returned, "cancel" gives null.
    for (const std::string answer : {"", "yes", "no", "typed", "cancel"}) {
        ASSERT_TRUE(waitFor([&] { return panels->answer != nullptr; })) << answer;
        EXPECT_FALSE(out->done) << "the page waits for " << panels->shown.back();
        // The closure is taken out before it is called, so the next wait sees only a panel opened
        // after this answer.
        std::exchange(panels->answer, nullptr)(answer);
    }
    ASSERT_TRUE(waitFor([&] { return out->done; }));
    // alert returns undefined, which arrives as null.
    EXPECT_EQ(*out->result, json({nullptr, true, false, "typed", nullptr}));
    const std::string at = " @" + view->URL();
    EXPECT_EQ(panels->shown,
              (std::vector<std::string>{"alert hi", "confirm ok?" + at, "confirm no?" + at, "prompt name [x]", "prompt p []"}));

    // A completion dropped unanswered, or no UI delegate: the defaults.
    out = start("[confirm('dropped'), prompt('dropped')]");
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(waitFor([&] { return panels->answer != nullptr; }));
        // Dropping the closure drops the completion unanswered, and the page then gets false for
        // confirm and null for prompt.
        panels->answer = nullptr;
    }
    ASSERT_TRUE(waitFor([&] { return out->done; }));
    EXPECT_EQ(*out->result, json({false, nullptr}));
    view->setUIDelegate({});
    EXPECT_EQ(*evaluate("[alert('x'), confirm('ok?'), prompt('p')]").result, json({nullptr, false, nullptr}));
}

TEST_F(WKWebViewTest, MessageHandlersAndUserScripts) {
    auto handler = std::make_shared<Handler>();
    auto controller = view->configuration().userContentController;
    EXPECT_TRUE(controller->addScriptMessageHandler(handler, "funId"));
    // A second registration under a name already in use is refused.
    EXPECT_FALSE(controller->addScriptMessageHandler(handler, "funId"));
    // The start script runs before the page's script defines pageVar and the end script after it,
    // so marks ends up holding undefined and then p.
    controller->addUserScript({"var marks = ['start:' + typeof pageVar];", WKUserScriptInjectionTime::AtDocumentStart});
    controller->addUserScript({"marks.push('end:' + pageVar);", WKUserScriptInjectionTime::AtDocumentEnd});

    ASSERT_TRUE(load(page("<script>var pageVar = 'p';"
                          "window.webkit.messageHandlers.funId.postMessage({type: 'share', n: [1, 2]});"
                          "window.webkit.messageHandlers.funId.postMessage('text');</script>")));
    // Messages may arrive after the finish, so the test waits for both.
    ASSERT_TRUE(waitFor([&] { return handler->messages.size() == 2; }));
    EXPECT_EQ(handler->messages[0].first, "funId");
    // An object body arrives as a JSON object; a string body as a plain JSON string.
    EXPECT_EQ(handler->messages[0].second, json({{"type", "share"}, {"n", {1, 2}}}));
    EXPECT_EQ(handler->messages[1].second, "text");
    EXPECT_EQ(*evaluate("marks").result, json({"start:undefined", "end:p"}));

    // Handlers added or removed later reach the open page at once.
    auto other = std::make_shared<Handler>();
    controller->addScriptMessageHandler(other, "second");
    controller->removeScriptMessageHandlerForName("funId");
    EXPECT_EQ(*evaluate("[typeof window.webkit.messageHandlers.funId, typeof window.webkit.messageHandlers.second]").result,
              json({"undefined", "object"}));
    evaluate("window.webkit.messageHandlers.second.postMessage(7)");
    ASSERT_TRUE(waitFor([&] { return other->messages.size() == 1; }));
    EXPECT_EQ(other->messages[0].second, 7);
    // The removed handler hears nothing more and still holds only the page's two messages.
    EXPECT_EQ(handler->messages.size(), 2u);
}

TEST_F(WKWebViewTest, EvaluationResultsAndErrors) {
    ASSERT_TRUE(load(page("<script>var data = {a: 1};</script>")));
    struct Case {
        std::string script;
        json result;
        long code; // 0: no error
    };
    // Plain values convert to JSON and undefined to null; a thrown reference error and a function
    // result both give null with their own error code.
    for (const auto& c : {Case{"data", {{"a", 1}}, 0}, Case{"undefined", nullptr, 0}, Case{"'文'", "文", 0},
                          Case{"missing.value", nullptr, kWKErrorJavaScriptExceptionOccurred},
                          Case{"(function () {})", nullptr, kWKErrorJavaScriptResultTypeIsUnsupported}}) {
        const auto e = evaluate(c.script);
        EXPECT_EQ(e.result, c.result) << c.script;
        EXPECT_EQ(e.error ? e.error->code : 0, c.code) << c.script;
        if (e.error) {
            EXPECT_EQ(e.error->domain, kWKErrorDomain);
        }
    }
    // The exception text sits in the error's user info under the exception message key.
    EXPECT_NE(evaluate("missing.value").error->userInfo["WKJavaScriptExceptionMessage"].find("ReferenceError"),
              std::string::npos);
}

TEST_F(WKWebViewTest, ObservedStateAndScriptsOff) {
    std::map<std::string, std::vector<std::string>> seen;
    std::vector<std::shared_ptr<WKObservation>> tokens;
    for (const char* key : {"loading", "title", "estimatedProgress", "URL"}) {
        // Each observer captures its key and reads the matching property when called;
        // estimatedProgress is the fall-through branch.
        tokens.push_back(view->observe(key, [&, key] {
            const std::string k = key;
            seen[k].push_back(k == "loading" ? std::to_string(view->isLoading())
                              : k == "title" ? view->title()
                              : k == "URL"   ? view->URL()
                                             : std::to_string(view->estimatedProgress()));
        }));
    }
    const std::string url = page("<title>首页</title><script>document.title = '改';</script>");
    ASSERT_TRUE(load(url));
    // loading is seen as true first and false last.
    EXPECT_EQ(seen["loading"].front(), "1");
    EXPECT_EQ(seen["loading"].back(), "0");
    // The title changes from the tag's to the script's; waiting allows that change to land after
    // the finish.
    EXPECT_TRUE(waitFor([&] { return !seen["title"].empty() && seen["title"].back() == "改"; }));
    EXPECT_EQ(seen["URL"].back(), url);
    ASSERT_GE(seen["estimatedProgress"].size(), 2u);
    // Progress ends at exactly 1.0, compared as to_string text.
    EXPECT_EQ(seen["estimatedProgress"].back(), std::to_string(1.0));

    tokens.clear(); // observations end with their tokens
    seen.clear();
    evaluate("document.title = 'later'");
    ASSERT_TRUE(waitFor([&] { return view->title() == "later"; }));
    // No observer fired on the title change, which shows the released tokens ended their
    // observations.
    EXPECT_TRUE(seen.empty());

    // The page's own scripts off: the client's evaluation still runs.
    WKWebViewConfiguration configuration;
    configuration.preferences.javaScriptEnabled = false;
    // A new view with page scripts off replaces the fixture's; it gets the same navigation
    // delegate so load() can see its finish.
    view = WKWebView::create(configuration);
    view->setNavigationDelegate(nav);
    ASSERT_TRUE(load(page("<title>协议</title><script>var ran = true;</script>")));
    EXPECT_TRUE(waitFor([&] { return view->title() == "协议"; }));
    // The page's inline script never ran, yet the test's own evaluation did.
    EXPECT_EQ(*evaluate("typeof ran").result, "undefined");
}

} // namespace
