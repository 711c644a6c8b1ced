/*
 * Tests a JavaScript DOM shim installed into a ScriptContext, and the HTML parser and URL helpers
 * it is used with. The fixture installs the shim with a fixed page URL, title and user agent. Host
 * hooks either record what the page asks for (title changes, navigations) or answer by fixed rules
 * (confirm, prompt), and uncaught script errors are collected as well. Each test runs script
 * through eval and compares the JSON of its result, or checks what the hooks recorded.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/testing/HarvestTest.h"
#include "platform/web/DOMShim.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/WebURL.h"

using nlohmann::json;
using web::DOMShim;
using web::ScriptContext;

class DOMShimTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        ctx = ScriptContext::create();
        web::DOMHooks hooks;
        // Each title the shim reports is appended, so the test can see how many reports a run of
        // assignments produced.
        hooks.titleChanged = [this](const std::string& t) { titles.push_back(t); };
        hooks.navigate = [this](const std::string& u) { navigations.push_back(u); };
        // Confirm answers true only for the exact message "yes?", which lets one call per answer
        // be checked.
        hooks.confirm = [](const std::string& m) { return m == "yes?"; };
        // Returning nullopt for "cancel" stands for a dismissed prompt; any other message gives
        // message and default joined by "/", e.g. prompt('name', 'def') yields "name/def".
        hooks.prompt = [](const std::string& m, const std::string& d) -> std::optional<std::string> {
            if (m == "cancel") return std::nullopt;
            return m + "/" + d;
        };
        ctx->setUncaughtExceptionHandler([this](const fnd::Error& e) { uncaught.push_back(e.description); });
        // The URL carries a port, query and fragment so that each location field can be checked
        // separately.
        DOMShim::install(*ctx, "https://api.example.com:8443/m/fund/buy.do?code=1#top", "基金", "TestAgent/1.0 QVMZoqApp",
                         hooks);
    }
    // A failed evaluation is a non-fatal failure naming the script and its error, and the result
    // is still converted and returned.
    json eval(const std::string& script) {
        auto r = ctx->evaluate(script);
        EXPECT_TRUE(r.ok()) << script << ": " << (r.error ? r.error->description : "");
        return r.value.toJSON();
    }

    std::shared_ptr<ScriptContext> ctx;
    std::vector<std::string> titles, navigations, uncaught;
};

TEST_F(DOMShimTest, BridgeReadyEventReachesDocumentListeners) {
    eval("var got = [];"
         "document.addEventListener('WebViewJavascriptBridgeReady', function (e) {"
         "  got.push(e.type + ':' + e.bridge.platid + ':' + (e.target === document) + ':' + (this === document)); });"
         "window.addEventListener('WebViewJavascriptBridgeReady', function () { got.push('window'); });");
    // The host's script, as it runs after every finished load.
    eval("window.WebViewJavascriptBridge = { platid : 'iOS' };     var readyEvent = document.createEvent('Events');"
         "     readyEvent.initEvent('WebViewJavascriptBridgeReady');     readyEvent.bridge = WebViewJavascriptBridge;"
         "     document.dispatchEvent(readyEvent);     ");
    // The event comes from createEvent and initEvent with the type alone, and the window listener
    // is not in the result.
    EXPECT_EQ(eval("got"), json({"WebViewJavascriptBridgeReady:iOS:true:true"}));

    // Bubbling events reach window after document; once-listeners, removal,
    // on-handlers and a throwing listener that does not stop the others.
    eval("got = [];"
         "function a() { got.push('a'); }"
         "document.addEventListener('x', a); document.addEventListener('x', a);"
         "document.addEventListener('x', function () { throw new Error('listener'); });"
         "document.addEventListener('x', function () { got.push('once'); }, { once: true });"
         "window.addEventListener('x', function (e) { got.push('window:' + (e.currentTarget === window)); });"
         "document.onx = function () { got.push('on'); };"
         "var e = new Event('x', { bubbles: true, cancelable: true });"
         "document.addEventListener('x', function (ev) { ev.preventDefault(); });"
         "got.push(document.dispatchEvent(e));"
         "document.removeEventListener('x', a);"
         "document.dispatchEvent(new CustomEvent('x', { detail: 5 }));");
    // Tracing the first dispatch: a runs once though added twice, the thrower is reported, and the
    // once listener fires. The on-handler follows, then window, and the prevented result false is
    // pushed. In the second, non-bubbling dispatch a is removed and the once listener is gone, so
    // only 'on' is pushed.
    EXPECT_EQ(eval("got"), json({"a", "once", "on", "window:true", false, "on"}));
    // The throwing listener stays registered, so each of the two dispatches adds one uncaught
    // error.
    ASSERT_EQ(uncaught.size(), 2u);
    EXPECT_NE(uncaught[0].find("listener"), std::string::npos);
}

TEST_F(DOMShimTest, TitleLocationNavigatorAndPanels) {
    EXPECT_EQ(eval("document.title"), "基金");
    // The same title is assigned twice, and the hook hears it once.
    eval("document.title = '支付'; document.title = '支付';");
    EXPECT_EQ(titles, std::vector<std::string>{"支付"});
    EXPECT_EQ(eval("[window === this, self === window, typeof document.createElement('div').setAttribute]"),
              json({true, true, "function"}));
    EXPECT_EQ(eval("[location.href, location.protocol, location.host, location.hostname, location.port, "
                   "location.pathname, location.search, location.hash, location.origin, document.URL]"),
              json({"https://api.example.com:8443/m/fund/buy.do?code=1#top", "https:", "api.example.com:8443",
                    "api.example.com", "8443", "/m/fund/buy.do", "?code=1", "#top", "https://api.example.com:8443",
                    "https://api.example.com:8443/m/fund/buy.do?code=1#top"}));
    EXPECT_EQ(eval("navigator.userAgent"), "TestAgent/1.0 QVMZoqApp");
    // The navigate hook gets each target exactly as written, relative and unresolved, in call
    // order.
    eval("location.href = '/m/user/login.do?from=x'; location.assign('next.do');");
    EXPECT_EQ(navigations, (std::vector<std::string>{"/m/user/login.do?from=x", "next.do"}));
    // A cancelled prompt and alert both come back to script as null.
    EXPECT_EQ(eval("[confirm('yes?'), confirm('no?'), prompt('name', 'def'), prompt('cancel'), alert('hi')]"),
              json({true, false, "name/def", nullptr, nullptr}));
    EXPECT_EQ(eval("document.getElementById('a')"), nullptr);
    EXPECT_EQ(eval("document.readyState"), "loading");
    // Ready state starts as "loading" and changes only when the host sets it.
    DOMShim::setReadyState(*ctx, "complete");
    EXPECT_EQ(eval("document.readyState"), "complete");
}

TEST_F(DOMShimTest, NativeDispatchRunsPageListeners) {
    eval("var order = [];"
         "document.addEventListener('DOMContentLoaded', function () { order.push('ready'); });"
         "window.onload = function () { order.push('load'); };");
    // Events dispatched from the host reach both addEventListener listeners and on-properties, in
    // the order the host sends them.
    DOMShim::dispatchDocumentEvent(*ctx, "DOMContentLoaded");
    DOMShim::dispatchWindowEvent(*ctx, "load");
    EXPECT_EQ(eval("order"), json({"ready", "load"}));
}

TEST(HTMLDocumentTest, TitleAndScriptsInOrder) {
    const std::string html = R"(<!DOCTYPE html><html><head>
<!-- <title>commented</title> <script>bad()</script> -->
<TITLE>  Tom &amp; Jerry&#39;s
  &#x4e2d;&nbsp;page </TITLE>
<script type="text/javascript">var a = "</div>";</script>
<script src="js/lib.js?v=1"></script>
<script type="text/template"><p>{{x}}</p></script>
<script type='application/json'>{"a":1}</script>
<SCRIPT>var b = 1 < 2;</SCRIPT>
<title>second</title>
</head><body><textarea><script>no()</script></textarea><p>a < b</p></body></html>)";
    // The commented-out title and script are ignored, and tag names match in any case. Only the
    // first title counts. Scripts typed as a template or JSON are skipped, and so is script text
    // inside a textarea.
    auto doc = web::HTMLDocument::parse(html);
    EXPECT_TRUE(doc.hasTitle);
    // Entities are decoded and whitespace runs are trimmed or joined into one space, but the
    // decoded no-break space stays as U+00A0.
    EXPECT_EQ(doc.title, "Tom & Jerry's 中\u00a0page");
    ASSERT_EQ(doc.scripts.size(), 3u);
    EXPECT_EQ(doc.scripts[0].text, "var a = \"</div>\";");
    EXPECT_EQ(doc.scripts[1].src, "js/lib.js?v=1");
    EXPECT_EQ(doc.scripts[2].text, "var b = 1 < 2;");

    // An unclosed script runs to the end of input, and a page with no title element reports
    // hasTitle false.
    auto none = web::HTMLDocument::parse("<p>no head<script>x()");
    EXPECT_FALSE(none.hasTitle);
    ASSERT_EQ(none.scripts.size(), 1u);
    EXPECT_EQ(none.scripts[0].text, "x()");
}

TEST(WebURLTest, ResolvesReferences) {
    const std::string base = "https://h.example:8443/m/fund/buy.do?code=1#top";
    // Dot segments above the root stop at the root. A network-path reference takes only the base
    // scheme. A query-only reference drops the fragment, and an empty reference gives the base
    // without its fragment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"js/a.js", "https://h.example:8443/m/fund/js/a.js"},
        {"../b.js", "https://h.example:8443/m/b.js"},
        {"../../../c.js", "https://h.example:8443/c.js"},
        {"/m/user/login.do?x=1", "https://h.example:8443/m/user/login.do?x=1"},
        {"//cdn.example/d.js", "https://cdn.example/d.js"},
        {"?code=2", "https://h.example:8443/m/fund/buy.do?code=2"},
        {"#frag", "https://h.example:8443/m/fund/buy.do?code=1#frag"},
        {"http://other.example/e", "http://other.example/e"},
        {"./", "https://h.example:8443/m/fund/"},
        {"", "https://h.example:8443/m/fund/buy.do?code=1"},
    };
    for (const auto& [ref, expected] : cases) EXPECT_EQ(web::resolveURL(base, ref), expected) << ref;
    // A base with no path acts as if its path were "/".
    EXPECT_EQ(web::resolveURL("http://h.example", "a.js"), "http://h.example/a.js");
    // With an empty base, the reference comes back unchanged.
    EXPECT_EQ(web::resolveURL("", "a.js"), "a.js");

    for (const char* ok : {"https://h.example/m/a.do?x=%E4%B8%AD", "about:blank", "weixin://pay", "http://h/中文"})
        EXPECT_TRUE(web::isLoadableURL(ok)) << ok;
    // Rejected: empty input, markup, a path with no scheme, a space or quote, and a scheme that
    // starts with a digit.
    for (const char* bad : {"", "<html>", "/m/a.do", "https://h.example/a b", "https://h.example/\"x\"", "1http://h"})
        EXPECT_FALSE(web::isLoadableURL(bad)) << bad;
}
