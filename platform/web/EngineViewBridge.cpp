#include "platform/web/EngineView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/WebEngine.h"
#include "platform/web/extension/SessionScope.h"

// What pages call the app through, and the app's calls back into them.
namespace web {

namespace {

constexpr const char* kBridgeHandler = "harvestBridge";
// The event the page's object hands its calls over with.
constexpr const char* kCallEvent = "harvestcall";

// Run in the app's world of the main frame (arguments: origin, handler,
// event): once per document, a listener that hands the calls the page's
// object dispatches on its own window to the handler, at once (what the
// page does next comes after them). Only scripts that may act as the page
// can dispatch on its window: a frame of another origin cannot, and what
// any frame posts with postMessage is no call.
constexpr const char* kRelayBody = R"JS(
if (location.origin !== origin || window.relaying) return;
window.relaying = true;
const post = window.webkit.messageHandlers[handler];
window.addEventListener(event, function (e) {
  if (e.target !== window || location.origin !== origin || typeof e.detail !== 'string') return;
  let c = null;
  try { c = JSON.parse(e.detail); } catch (x) { return; }
  if (!c || typeof c.object !== 'string' || typeof c.method !== 'string') return;
  post.postMessage({ object: c.object, method: c.method, args: Array.isArray(c.args) ? c.args : [] })
    .catch(function () {});
});
)JS";

// Run in the page's world of the main frame (arguments: spec, origin,
// event): the exposed object, whose methods dispatch their call as JSON text
// on the document's own window; the functions the page hands over stay in a
// closure of the document and travel as ids; the key marks the document's
// function as the one the app calls back. Answers the title once the ready
// script ran.
constexpr const char* kExposeBody = R"JS(
if (location.origin !== origin) return null;
const s = JSON.parse(spec);
if (!Object.prototype.hasOwnProperty.call(window, '__harvestCallBack')) {
  const kept = new Map();
  const waiting = Object.create(null);
  let next = 1;
  let slot = 0;
  const own = function (id, args) {
    if (typeof id === 'function') { kept.set(next, id); return next++; }
    const fn = kept.get(id);
    if (!fn) throw new Error('not a function of this page');
    const answer = fn.apply(undefined, args);
    if (answer === null || (typeof answer !== 'object' && typeof answer !== 'function') ||
        typeof answer.then !== 'function') return answer;
    // Held until it settles: an answer only the engine waits on would be
    // collected, which the engine reports as it reports the page's end.
    // The language's own promises only: a page's replaced ones take no part.
    const at = slot++;
    const held = (async function () { try { return await answer; } finally { delete waiting[at]; } })();
    waiting[at] = held;
    return held;
  };
  Object.defineProperty(window, '__harvestCallBack', { value: own });
}
// The app's key for this document (a new one when it shows the document
// again from its history).
try { Object.defineProperty(window.__harvestCallBack, 'key', { value: String(s.key), configurable: true }); } catch (e) {}
const plain = function (a) {
  try { const t = JSON.stringify(a); return t === undefined ? null : JSON.parse(t); } catch (e) { return null; }
};
const o = {};
for (const m of s.methods || []) {
  o[m] = function () {
    const args = Array.prototype.map.call(arguments, function (a) {
      return typeof a === 'function' ? { $callback: window.__harvestCallBack(a) } : plain(a);
    });
    const call = JSON.stringify({ object: s.object, method: m, args: args });
    window.dispatchEvent(new CustomEvent(event, { detail: call }));
  };
}
for (const m of Object.keys(s.constants || {})) {
  const v = JSON.stringify(s.constants[m]);
  o[m] = function () { return JSON.parse(v); };
}
window[s.object] = o;
if (s.ready) { try { (0, eval)(s.ready); } catch (e) {} }
return document.title;
)JS";

// The origin as a document's location writes it (no default port).
std::string locationOrigin(const std::string& origin) {
    static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {{"http://", ":80"},
                                                                                  {"https://", ":443"}};
    for (const auto& [scheme, port] : kDefaults)
        if (origin.starts_with(scheme) && origin.ends_with(port)) return origin.substr(0, origin.size() - port.size());
    return origin;
}

// A string value's text; none for any other value.
std::optional<std::string> stringOf(JSCValue* value) {
    if (!value || !jsc_value_is_string(value)) return std::nullopt;
    char* text = jsc_value_to_string(value);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

// Logs what kept the page's objects from being set up.
void logSetUpFailure(const GError* error) {
    if (error && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        fnd::Log::write(std::string("[web] the page's objects were not set up: ") +
                        (error->message ? error->message : ""));
}

bool cancelled(const GError* error) { return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

// Calls `body` in the main frame, in `world` (null: the page's); `done` gets
// the value and the error (either may be null), which it does not own.
using Finished = std::function<void(JSCValue* value, const GError* error)>;
void callFunction(WebKitWebView* view, GCancellable* cancellable, const char* body, GVariant* arguments,
                  const char* world, Finished done) {
    webkit_web_view_call_async_javascript_function(
        view, body, -1, arguments, world, nullptr, cancellable,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Finished> done(static_cast<Finished*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
            if (*done) (*done)(value, error);
            if (error) g_error_free(error);
            if (value) g_object_unref(value);
        },
        new Finished(std::move(done)));
}

} // namespace

// The exposed objects' way back; `self` is the view, disconnected before it
// goes. Only the app's world has the handler, and only the relay runs there.
struct EngineView::Bridge {
    static gboolean message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (!value || !jsc_value_is_object(value)) return TRUE;
        char* json = jsc_value_to_json(value, 0);
        const std::string call = json ? json : "";
        g_free(json);
        if (!call.empty() && self->client_.scriptCall) self->client_.scriptCall(call);
        return TRUE;
    }
};

void EngineView::listenToBridge() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeHandler).c_str(),
                     G_CALLBACK(Bridge::message), this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, EngineView::kAppWorld);
}

void EngineView::watchFirstFrame() {
    // The second frame's callback runs once the first frame's pixels went to
    // the view (they travel the same way, ahead of the answer). In the app's
    // world: the page cannot change it.
    static constexpr const char* kTwoFrames =
        "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));";
    callFunction(view_, cancellable_, kTwoFrames, nullptr, kAppWorld,
                 [self = this, alive = alive_, document = documents_](JSCValue*, const GError*) {
                     // A page that cannot draw (or is gone) shows what it last
                     // had: nothing is left to wait for either way.
                     if (!*alive || self->documents_ != document) return;
                     self->drawn_ = document;
                     if (self->client_.didDraw) self->client_.didDraw();
                 });
}

void EngineView::expose(uint64_t document, const std::string& origin, const std::string& spec,
                        ExposeCompletion ready) {
    WebEngine::checkThread();
    auto alive = alive_;
    // Checked here, where the page cannot change the answer; the scripts
    // check the origin again in whatever document they find.
    if (document != documents_ || origin.empty() || extension::SessionScope::originOf(committed_.url) != origin) {
        if (ready)
            fnd::MainQueue::async([alive, ready = std::move(ready)] {
                if (*alive) ready(std::nullopt);
            });
        return;
    }
    const std::string own = locationOrigin(origin);
    GVariantDict relay;
    g_variant_dict_init(&relay, nullptr);
    g_variant_dict_insert_value(&relay, "origin", g_variant_new_string(own.c_str()));
    g_variant_dict_insert_value(&relay, "handler", g_variant_new_string(kBridgeHandler));
    g_variant_dict_insert_value(&relay, "event", g_variant_new_string(kCallEvent));
    callFunction(view_, cancellable_, kRelayBody, g_variant_dict_end(&relay), EngineView::kAppWorld,
                 [](JSCValue*, const GError* error) { logSetUpFailure(error); });

    GVariantDict page;
    g_variant_dict_init(&page, nullptr);
    g_variant_dict_insert_value(&page, "spec", g_variant_new_string(spec.c_str()));
    g_variant_dict_insert_value(&page, "origin", g_variant_new_string(own.c_str()));
    g_variant_dict_insert_value(&page, "event", g_variant_new_string(kCallEvent));
    callFunction(view_, cancellable_, kExposeBody, g_variant_dict_end(&page), nullptr,
                 [alive, ready = std::move(ready)](JSCValue* value, const GError* error) {
                     logSetUpFailure(error);
                     if (!cancelled(error) && *alive && ready) ready(stringOf(value));
                 });
}

std::function<void()> EngineView::callBack(uint64_t id, const std::string& args, const std::string& origin,
                                           const std::string& key, CallBackCompletion completion) {
    WebEngine::checkThread();
    auto alive = alive_;
    // A page that does not answer (its process stopped) is not asked.
    if (!answering()) {
        fnd::MainQueue::async([alive, completion = std::move(completion)] {
            Result result;
            result.exception = "the page does not answer";
            if (*alive && completion) completion(result);
        });
        return [] {};
    }
    // Counted until its answer is handled (or dropped), or the caller gives up.
    struct InFlight {
        std::shared_ptr<int> count;
        bool counted = true;
        explicit InFlight(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
        ~InFlight() { release(); }
        void release() {
            if (std::exchange(counted, false)) --*count;
        }
    };
    auto inFlight = std::make_shared<InFlight>(callsInFlight_);
    std::weak_ptr<InFlight> watched = inFlight;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "id", g_variant_new_double(static_cast<double>(id)));
    g_variant_dict_insert_value(&arguments, "args", g_variant_new_string(args.c_str()));
    g_variant_dict_insert_value(&arguments, "origin", g_variant_new_string(locationOrigin(origin).c_str()));
    g_variant_dict_insert_value(&arguments, "key", g_variant_new_string(key.c_str()));
    g_variant_dict_insert_value(&arguments, "wait", g_variant_new_double(completion ? 1 : 0));
    // The main frame may show another document by now, one that defines a
    // function of that name itself: only the one its expose made with this
    // key is called. The page's answer, or what it threw, comes back as
    // JSON text: any failure the engine reports is then the page's process
    // going away (a call cut off by its end may come back as a script error too).
    // Another document's refusal is written out whole: none of that
    // document's globals (its JSON among them) takes part in it.
    static constexpr const char* kBody =
        "try {"
        " const refused = '{\"thrown\":\"Error: not a function of this page\"}';"
        " if (location.origin !== origin) return refused;"
        " const own = window.__harvestCallBack;"
        " if (typeof own !== 'function' || own.key !== key) return refused;"
        " if (!wait) { own(id, JSON.parse(args)); return '{}'; }"
        " let answer;"
        " try { answer = {json: JSON.stringify(await own(id, JSON.parse(args)))}; }"
        " catch (e) { answer = {thrown: String(e)}; }"
        " return JSON.stringify(answer);"
        "} catch (e) { return '{\"thrown\":\"?\"}'; }";
    callFunction(view_, cancellable_, kBody, g_variant_dict_end(&arguments), nullptr,
                 [this, alive, inFlight, completion = std::move(completion)](JSCValue* value, const GError* error) {
                     if (!*alive || cancelled(error)) return;
                     noteAnswered();
                     // Without an engine error the page answered: what it
                     // gave that is not the expected form counts as a throw.
                     std::optional<Result> result;
                     if (!error) {
                         result = Result();
                         const auto text = stringOf(value);
                         const auto answer = nlohmann::json::parse(text.value_or(""), nullptr, false);
                         if (answer.is_object() && answer.contains("json") && answer["json"].is_string())
                             result->json = answer["json"].get<std::string>();
                         else if (answer.is_object() && answer.contains("thrown") && answer["thrown"].is_string())
                             result->exception = answer["thrown"].get<std::string>();
                         else if (!(answer.is_object() && answer.empty()))  // {}: the answer was undefined
                             result->exception = "no answer of the page's";
                     }
                     if (completion) completion(result);
                 });
    return [watched] {
        if (auto call = watched.lock()) call->release();
    };
}

} // namespace web
