/*
 * Tests web::ScriptContext end to end: scripts evaluate to values read back as JSON or text,
 * exceptions become errors carrying the line and source URL, and C++ functions registered on the
 * context take and return JSON. They also check that held script values survive garbage collection
 * and outlive their owner, that timers fire only as the test advances the virtual clock with
 * runUntilIdle and runFor, that a native function can evaluate further scripts on the same
 * context, and that console.log reaches the log sink. Each test builds its own context with
 * ScriptContext::create.
 */
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"
#include "platform/web/ScriptContext.h"

using nlohmann::json;
using web::ScriptCall;
using web::ScriptContext;
using web::ScriptValue;

class ScriptContextTest : public harness::HarvestTest {};

TEST_F(ScriptContextTest, EvaluatesToJSONAndText) {
    auto ctx = ScriptContext::create();
    struct Case {
        const char* script;
        json expected;
        const char* text;
    };
    // Objects keep their structure in JSON but read as "[object Object]" as text. Undefined and
    // functions both become JSON null. The emoji, outside the basic plane, checks that a surrogate
    // pair comes back as one UTF-8 character.
    const std::vector<Case> cases = {
        {"1 + 2", 3, "3"},
        {"'a' + 'b'", "ab", "ab"},
        {"({a: [1, 'x', null], b: true})", json{{"a", {1, "x", nullptr}}, {"b", true}}, "[object Object]"},
        {"undefined", nullptr, "undefined"},
        {"(function () {})", nullptr, "function () {}"},
        {"'中文' + String.fromCodePoint(0x1F600)", "中文😀", "中文😀"},
        {"0.5", 0.5, "0.5"},
    };
    for (const auto& c : cases) {
        auto r = ctx->evaluate(c.script);
        ASSERT_TRUE(r.ok()) << c.script;
        EXPECT_EQ(r.value.toJSON(), c.expected) << c.script;
        EXPECT_EQ(r.value.toString(), c.text) << c.script;
    }
    // A script that throws gives empty text from evaluateToString rather than an error.
    EXPECT_EQ(ctx->evaluateToString("throw 1"), "");
    // toInt32 wraps modulo 2^32: 2147483653 - 4294967296 = -2147483643.
    EXPECT_EQ(ctx->evaluate("2147483648 + 5").value.toInt32(), -2147483643);
}

TEST_F(ScriptContextTest, ExceptionsBecomeErrorsWithSource) {
    auto ctx = ScriptContext::create();
    // The failing call is on the script's second line, so userInfo holds "2", a string like every
    // userInfo value.
    auto r = ctx->evaluate("var a = 1;\nnoSuchFunction();", "https://h.example/m/page.js");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->domain, web::kScriptErrorDomain);
    EXPECT_NE(r.error->description.find("ReferenceError"), std::string::npos) << r.error->description;
    EXPECT_EQ(r.error->userInfo["line"], "2");
    EXPECT_EQ(r.error->userInfo["sourceURL"], "https://h.example/m/page.js");
    // A failed evaluation leaves the value undefined.
    EXPECT_TRUE(r.value.isUndefined());

    auto syntax = ctx->evaluate("function (", "bad.js");
    ASSERT_FALSE(syntax.ok());
    EXPECT_NE(syntax.error->description.find("SyntaxError"), std::string::npos);

    auto thrown = ctx->evaluate("throw new Error('boom')");
    // The description is the thrown value's text. The global a set before the first exception is
    // still 1 afterwards.
    EXPECT_EQ(thrown.error->description, "Error: boom");
    // The context stays usable after a failure.
    EXPECT_EQ(ctx->evaluate("a").value.toJSON(), 1);
}

TEST_F(ScriptContextTest, NativeFunctionsTakeJSONAndReturnIt) {
    auto ctx = ScriptContext::create();
    std::vector<json> seen;
    ctx->addFunction("record", [&](ScriptCall& call) -> json {
        // call.json converts each argument: a string that looks like JSON stays a string, and
        // undefined becomes null.
        for (size_t i = 0; i < call.count(); ++i) seen.push_back(call.json(i));
        return {{"count", call.count()}};
    });
    // The two-name form puts the function on a global object App, made when it does not exist yet.
    ctx->addFunction("App", "ios", [](ScriptCall&) -> json { return 1; });
    ctx->addFunction("App", "name", [](ScriptCall& call) -> json { return call.string(0) + "!"; });
    // throwError makes the script call throw with this message; the value returned after it is not
    // seen.
    ctx->addFunction("fail", [](ScriptCall& call) -> json {
        call.throwError("not allowed");
        return nullptr;
    });

    auto r = ctx->evaluate("record(204, '{\"k\":1}', {a: [1, 2]}, undefined).count");
    ASSERT_TRUE(r.ok()) << r.error->description;
    EXPECT_EQ(r.value.toJSON(), 4);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], 204);
    EXPECT_EQ(seen[1], "{\"k\":1}");
    EXPECT_EQ(seen[2], json({{"a", {1, 2}}}));
    EXPECT_TRUE(seen[3].is_null());

    EXPECT_EQ(ctx->evaluate("App.ios()").value.toJSON(), 1);
    EXPECT_EQ(ctx->evaluate("typeof App.ios").value.toString(), "function");
    EXPECT_EQ(ctx->evaluate("App.name('x')").value.toString(), "x!");
    // A null receiver still works, so the function does not depend on `this`.
    EXPECT_EQ(ctx->evaluate("App.ios.call(null)").value.toJSON(), 1);
    EXPECT_EQ(ctx->evaluate("try { fail(); 'no' } catch (e) { e.message }").value.toString(), "not allowed");
    // A second function on an existing object keeps the first.
    EXPECT_EQ(ctx->evaluate("typeof App.ios + typeof App.name").value.toString(), "functionfunction");

    // setGlobal turns JSON into a script object; global and property read it back.
    ctx->setGlobal("config", json{{"host", "127.0.0.1"}, {"port", 80}});
    EXPECT_EQ(ctx->evaluate("config.host + ':' + config.port").value.toString(), "127.0.0.1:80");
    EXPECT_EQ(ctx->global("config").property("port").toJSON(), 80);
}

TEST_F(ScriptContextTest, CallbacksCalledLaterStayAlive) {
    auto ctx = ScriptContext::create();
    std::vector<ScriptValue> held;
    ctx->addFunction("App", "jsCallNative", [&](ScriptCall& call) -> json {
        // arg(2) keeps the third argument as a ScriptValue handle, so a function passed here can
        // be called later.
        held.push_back(call.arg(2));
        return nullptr;
    });
    ASSERT_TRUE(ctx->evaluate("var got = [];"
                              "App.jsCallNative(208, '', function (arg) { got.push(arg); return arg === 'default'; });"
                              "App.jsCallNative(211, '', 'not a function');")
                    .ok());
    // Churning allocations and then collecting would reclaim the callback if the handle did not
    // keep it alive.
    ctx->evaluate("for (var i = 0; i < 2000; i++) { var junk = {i: i, s: 'x' + i}; }");
    ScriptContext::collectGarbage(); // the page keeps no reference to the callback: only the handle does
    ASSERT_EQ(held.size(), 2u);
    ASSERT_TRUE(held[0].isFunction());
    EXPECT_FALSE(held[1].isFunction());

    // The callback returns whether its argument is 'default': true for "default", false for 0, and
    // got records both in order.
    auto r = held[0].call({ctx->makeString("default")});
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.value.toBoolean());
    EXPECT_FALSE(held[0].callWithJSON(json::array({0})).value.toBoolean());
    EXPECT_EQ(ctx->evaluate("got").value.toJSON(), json({"default", 0}));
    // Calling a held value that is not a function gives an error.
    EXPECT_FALSE(held[1].call().ok());

    // A held callback keeps its context after the owner lets go.
    ScriptValue callback = held[0];
    // With the vector and the context pointer released, only the copy in callback keeps the
    // context alive; its call pushes a third entry onto got.
    held.clear();
    ctx.reset();
    ScriptContext::collectGarbage();
    EXPECT_TRUE(callback.callWithJSON(json::array({"default"})).value.toBoolean());
    EXPECT_EQ(callback.context()->evaluate("got.length").value.toJSON(), 3);
}

TEST_F(ScriptContextTest, TimersRunOnTheVirtualClock) {
    auto ctx = ScriptContext::create();
    // Expected virtual-time trace: t0 at 0, the throw at 50, interval ticks at 200 and 400, t500
    // with the extra arguments x and y, and i3 at 600, where the interval clears itself. The 100
    // ms timer is cancelled before it fires.
    ASSERT_TRUE(ctx->evaluate("var log = [];"
                              "setTimeout(function (a, b) { log.push('t500:' + a + b); }, 500, 'x', 'y');"
                              "var gone = setTimeout(function () { log.push('cancelled'); }, 100);"
                              "setTimeout(function () { log.push('t0'); });"
                              "var n = 0; var iv = setInterval(function () { log.push('i' + (++n)); if (n == 3) clearInterval(iv); }, 200);"
                              "clearTimeout(gone);"
                              "setTimeout(function () { throw new Error('late'); }, 50);")
                    .ok());
    // Collecting here checks that timers keep their callbacks alive.
    ScriptContext::collectGarbage(); // pending callbacks are only held by their timers
    std::vector<std::string> uncaught;
    ctx->setUncaughtExceptionHandler([&](const fnd::Error& e) { uncaught.push_back(e.description); });
    EXPECT_EQ(ctx->evaluate("log.length").value.toJSON(), 0);
    // Only the zero-delay timer fires; runUntilIdle does not move the clock to later timers.
    runUntilIdle();
    EXPECT_EQ(ctx->evaluate("log").value.toJSON(), json({"t0"}));
    runFor(0.45);
    EXPECT_EQ(ctx->evaluate("log").value.toJSON(), json({"t0", "i1", "i2"}));
    runFor(1.0);
    EXPECT_EQ(ctx->evaluate("log").value.toJSON(), json({"t0", "i1", "i2", "t500:xy", "i3"}));
    EXPECT_EQ(uncaught, std::vector<std::string>{"Error: late"});
    // No timers remain: the interval cleared itself and every timeout fired or was cancelled.
    EXPECT_EQ(ctx->pendingTimerCount(), 0u);
}

TEST_F(ScriptContextTest, PendingTimersDieWithTheirContext) {
    int calls = 0;
    {
        auto ctx = ScriptContext::create();
        ctx->addFunction("tick", [&](ScriptCall&) -> json {
            ++calls;
            return nullptr;
        });
        // Within 0.25 s the interval fires at 100 and 200, giving 2 calls. Once the context is
        // destroyed, neither the interval nor the 1000 ms timeout fires in the next 2 s.
        ctx->evaluate("setInterval(tick, 100); setTimeout(tick, 1000);");
        runFor(0.25);
        EXPECT_EQ(calls, 2);
    }
    runFor(2.0);
    EXPECT_EQ(calls, 2);
}

TEST_F(ScriptContextTest, IncludeStyleNativeEvaluationNests) {
    // A loader runs one script that pulls in others by name.
    auto ctx = ScriptContext::create();
    std::map<std::string, std::string> files = {
        {"main.js", "include('a.js'); include('b.js'); var result = a + b;"},
        {"a.js", "var a = 1;"},
        {"b.js", "var b = 2; include('missing.js');"},
    };
    std::weak_ptr<ScriptContext> weak = ctx;
    // The function is held weakly, since a strong pointer stored in the context's own function
    // would keep the context alive. A context already gone is reported like a missing file.
    ctx->addFunction("include", [&files, weak](ScriptCall& call) -> json {
        auto self = weak.lock();
        auto it = files.find(call.string(0));
        if (!self || it == files.end()) {
            call.throwError("cannot include " + call.string(0));
            return nullptr;
        }
        // The nested evaluate runs on the same context while the outer one is still running. Its
        // failure is rethrown through throwError, so the error from missing.js surfaces from b.js
        // and then from main.js.
        auto r = self->evaluate(it->second, it->first);
        if (!r.ok()) call.throwError(r.error->description);
        return nullptr;
    });
    auto r = ctx->evaluate(files["main.js"], "main.js");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error->description.find("cannot include missing.js"), std::string::npos);
    // Without the missing include, main.js succeeds and result = 1 + 2 = 3.
    files["b.js"] = "var b = 2;";
    r = ctx->evaluate(files["main.js"], "main.js");
    ASSERT_TRUE(r.ok()) << r.error->description;
    EXPECT_EQ(ctx->global("result").toJSON(), 3);
}

TEST_F(ScriptContextTest, ConsoleLogGoesToTheLog) {
    std::vector<std::string> lines;
    // console.log joins its arguments with spaces into one log line, an object appearing as
    // [object Object].
    fnd::Log::setSink([&](const std::string& l) { lines.push_back(l); });
    auto ctx = ScriptContext::create();
    ctx->evaluate("console.log('hello', 42, {a: 1})");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("hello 42 [object Object]"), std::string::npos);
}
