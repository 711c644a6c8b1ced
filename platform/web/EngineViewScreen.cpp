#include "platform/web/EngineViewScreen.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "platform/graphics/ImageThumbnail.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"

namespace web::screen {

namespace {

// Installed in the app's script world at the start of every document (and
// into a page that lacks it), out of the page's reach: counts every change
// a user could see. The page's requests are counted by the engine's
// resource signals (see Tracker).
constexpr const char* kWatchScript = R"JS((function () {
  if (window.__harvestScreen) return;
  var s = window.__harvestScreen = { changes: 0 };
  function bump() { s.changes++; }
  new MutationObserver(bump).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  ['scroll', 'input', 'change', 'load', 'error', 'resize', 'focus', 'blur', 'transitionend', 'animationend']
    .forEach(function (t) { window.addEventListener(t, bump, true); });
})();)JS";

// What both the screen's reading and typing know of inputs: the names a
// user knows one by, and which inputs take typing.
constexpr const char* kInputNames = R"JS(
function harvestNorm(s) { return (s || '').replace(/\s+/g, ' ').trim(); }
function harvestEditable(n) {
  return (n.tagName === 'INPUT' && !/^(hidden|button|submit|reset|checkbox|radio|file|image|range|color)$/i.test(n.type))
         || n.tagName === 'TEXTAREA';
}
function harvestNames(n) {
  var names = [];
  function add(t) { t = harvestNorm(t); if (t && names.indexOf(t) < 0) names.push(t); }
  add(n.placeholder); add(n.getAttribute('aria-label')); add(n.title);
  if (n.labels) for (var i = 0; i < n.labels.length; i++) add(n.labels[i].innerText);
  var prev = n.previousElementSibling;
  if (prev && harvestNorm(prev.innerText).length <= 20) add(prev.innerText);
  return names;
}
)JS";

// The viewport's texts in document order, the inputs and the scroll state.
constexpr const char* kContentScript = R"JS((function () {
  var W = window.innerWidth, H = window.innerHeight, texts = [], inputs = [];
  var norm = harvestNorm;
  function shown(el) {
    if (el.checkVisibility) return el.checkVisibility({ opacityProperty: true, visibilityProperty: true });
    for (var e = el; e && e.nodeType === 1; e = e.parentElement) {
      var cs = getComputedStyle(e);
      if (cs.display === 'none' || cs.visibility === 'hidden' || parseFloat(cs.opacity) < 0.01) return false;
    }
    return true;
  }
  function clip(r) {
    var x = Math.max(r.left, 0), y = Math.max(r.top, 0);
    var w = Math.min(r.right, W) - x, h = Math.min(r.bottom, H) - y;
    return w > 0 && h > 0 ? { x: x, y: y, w: w, h: h } : null;
  }
  function firstRect(rects) {
    for (var i = 0; i < rects.length; i++) { var c = clip(rects[i]); if (c) return c; }
    return null;
  }
  var skip = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|TITLE|OPTION|TEXTAREA)$/;
  var root = document.body || document.documentElement;
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  var range = document.createRange();
  for (var n = walker.currentNode; n; n = walker.nextNode()) {
    if (n.nodeType === 1) {
      var isButton = n.tagName === 'INPUT' && /^(button|submit|reset)$/i.test(n.type);
      if (!isButton && !harvestEditable(n)) continue;
      if (!shown(n)) continue;
      var r = clip(n.getBoundingClientRect());
      if (isButton) { if (r && norm(n.value)) texts.push({ t: norm(n.value), r: r }); continue; }
      inputs.push({ names: harvestNames(n), r: r || { x: 0, y: 0, w: 0, h: 0 } });
      if (!r) continue;
      if (n.value) texts.push({ t: n.type === 'password' ? n.value.replace(/./g, '*') : norm(n.value), r: r,
                                typed: n.type !== 'password' });
      else if (norm(n.placeholder)) texts.push({ t: norm(n.placeholder), r: r });
      continue;
    }
    var t = norm(n.nodeValue), p = n.parentElement;
    if (!t || !p || skip.test(p.tagName) || !shown(p)) continue;
    range.selectNodeContents(n);
    var box = firstRect(range.getClientRects());
    if (box) texts.push({ t: t, r: box });
  }
  var se = document.scrollingElement || document.documentElement;
  return JSON.stringify({ texts: texts, inputs: inputs, sy: window.scrollY,
                          scrolls: se.scrollHeight > window.innerHeight + 1 });
})())JS";

constexpr const char* kTapScript = R"JS((function (x, y) {
  var el = document.elementFromPoint(x, y);
  if (!el) return false;
  var o = { bubbles: true, cancelable: true, composed: true, view: window, clientX: x, clientY: y, button: 0 };
  function pointer(type) {
    try { el.dispatchEvent(new PointerEvent(type, Object.assign({ pointerType: 'touch', isPrimary: true }, o))); }
    catch (e) {}
  }
  pointer('pointerdown');
  var down = el.dispatchEvent(new MouseEvent('mousedown', o));
  var focusable = el.closest('input,textarea,select,button,a[href],[tabindex],[contenteditable]');
  if (down && focusable && focusable.focus) focusable.focus();
  pointer('pointerup');
  el.dispatchEvent(new MouseEvent('mouseup', o));
  el.dispatchEvent(new MouseEvent('click', o));
  return true;
}))JS";

constexpr const char* kTypeScript = R"JS((function (name, text, clear) {
  var all = document.querySelectorAll('input,textarea'), el = null;
  for (var i = 0; i < all.length && !el; i++) {
    var n = all[i];
    if (harvestEditable(n) && !n.disabled && !n.readOnly && harvestNames(n).indexOf(name) >= 0) el = n;
  }
  if (!el) return 'none';
  el.scrollIntoView({ block: 'nearest' });
  var r = el.getBoundingClientRect(), x = r.left + r.width / 2, y = r.top + r.height / 2;
  var o = { bubbles: true, cancelable: true, view: window, clientX: x, clientY: y, button: 0 };
  var at = document.elementFromPoint(x, y) || el;
  at.dispatchEvent(new MouseEvent('mousedown', o));
  el.focus();
  at.dispatchEvent(new MouseEvent('mouseup', o));
  at.dispatchEvent(new MouseEvent('click', o));
  if (document.activeElement !== el) return 'refused';
  if (clear) {
    el.select();
    if (!document.execCommand('delete', false) && el.value) {
      el.value = '';
      el.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'deleteContent' }));
    }
  }
  try { var end = el.value.length; el.setSelectionRange(end, end); } catch (e) {}
  for (var ch of text) {
    if (!document.execCommand('insertText', false, ch)) {
      el.value += ch;
      el.dispatchEvent(new InputEvent('input', { bubbles: true, data: ch, inputType: 'insertText' }));
    }
  }
  return 'ok';
}))JS";

constexpr const char* kActivityScript = R"JS((function () {
  var s = window.__harvestScreen;
  return JSON.stringify({ changes: s ? s.changes : -1 });
})())JS";

std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

std::optional<nlohmann::json> parsed(const EngineView::Result& result);

std::optional<nlohmann::json> evaluateJSON(EngineView& view, const std::string& script) {
    return parsed(view.evaluateNow(script, -1, EngineView::kAppWorld));
}

ui::Rect rectOf(const nlohmann::json& r) {
    return ui::Rect(r.value("x", 0.0), r.value("y", 0.0), r.value("w", 0.0), r.value("h", 0.0));
}

// The page's requests (every resource it loads) of one document.
struct Requests {
    int pending = 0;
    int64_t ended = 0;
};

// Per engine page: which document it shows and its requests. Lives as long as the page.
struct Tracker {
    uint64_t generation = 0;
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();
    // The size (the view's pixels) the page last said it has, as setViewport asked.
    std::pair<int, int> pageSize{0, 0};
    // A new document, or none: what the last one asked for counts no more.
    void next();
};

uint64_t generations = 0;

void Tracker::next() {
    generation = ++generations;
    requests = std::make_shared<Requests>();
}

// One resource in flight, until the engine says it finished (failed ones too).
struct Resource {
    std::shared_ptr<Requests> requests;
    bool ended = false;
};

void resourceStarted(WebKitWebView* webView, WebKitWebResource* resource, WebKitURIRequest*, gpointer);

Tracker& trackerOf(WebKitWebView* webView) {
    constexpr const char* kKey = "harvest-screen-tracker";
    if (auto* tracker = static_cast<Tracker*>(g_object_get_data(G_OBJECT(webView), kKey))) return *tracker;
    auto* tracker = new Tracker;
    tracker->next();
    g_object_set_data_full(G_OBJECT(webView), kKey, tracker, [](gpointer p) { delete static_cast<Tracker*>(p); });
    g_signal_connect(webView, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                         // What was fetched of the last document is no longer shown.
                         if (event == WEBKIT_LOAD_COMMITTED) trackerOf(v).next();
                     }),
                     nullptr);
    // Nor is anything of a document whose process ended: the page shows none.
    g_signal_connect(webView, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                         trackerOf(v).next();
                     }),
                     nullptr);
    g_signal_connect(webView, "resource-load-started", G_CALLBACK(resourceStarted), nullptr);
    return *tracker;
}

void resourceStarted(WebKitWebView* webView, WebKitWebResource* resource, WebKitURIRequest*, gpointer) {
    auto* held = new Resource{trackerOf(webView).requests};
    ++held->requests->pending;
    g_signal_connect_data(resource, "finished", G_CALLBACK(+[](WebKitWebResource*, gpointer data) {
                              auto* r = static_cast<Resource*>(data);
                              if (std::exchange(r->ended, true)) return;
                              --r->requests->pending;
                              ++r->requests->ended;
                          }),
                          held, [](gpointer data, GClosure*) { delete static_cast<Resource*>(data); },
                          GConnectFlags(0));
}

} // namespace

void watch(EngineView& view) {
    WebKitWebView* webView = view.webView();
    trackerOf(webView);
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(webView);
    if (!manager) return;
    constexpr const char* kKey = "harvest-screen-watch";
    auto* script = static_cast<WebKitUserScript*>(g_object_get_data(G_OBJECT(manager), kKey));
    if (!script) {
        script = webkit_user_script_new_for_world(kWatchScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, EngineView::kAppWorld, nullptr,
                                                  nullptr);
        g_object_set_data_full(G_OBJECT(manager), kKey, script,
                               [](gpointer p) { webkit_user_script_unref(static_cast<WebKitUserScript*>(p)); });
    } else {
        // Whoever sets the page's own scripts may have removed all of them.
        webkit_user_content_manager_remove_script(manager, script);
    }
    webkit_user_content_manager_add_script(manager, script);
}

namespace {

// The view's pixels for `points`; none for an empty size.
std::optional<std::pair<int, int>> pixelSize(EngineView& view, ui::Size points) {
    const double scale = webkit_web_view_get_zoom_level(view.webView());
    const int width = static_cast<int>(std::lround(points.width * scale));
    const int height = static_cast<int>(std::lround(points.height * scale));
    if (width <= 0 || height <= 0) return std::nullopt;
    return std::pair{width, height};
}

} // namespace

void resize(EngineView& view, ui::Size points) {
    const auto size = pixelSize(view, points);
    if (!size) return;
    int width = 0, height = 0;
    gtk_widget_get_size_request(GTK_WIDGET(view.webView()), &width, &height);
    if (std::pair{width, height} == *size) return;
    view.setSize(size->first, size->second);
    // The page takes the new size in its own time: a settle waits for it again.
    trackerOf(view.webView()).pageSize = {0, 0};
}

void setViewport(EngineView& view, ui::Size points) {
    const auto size = pixelSize(view, points);
    if (!size) return;
    // Named copies: a lambda below reads them (not structured bindings, for clang).
    const int width = size->first, height = size->second;
    GtkWidget* widget = GTK_WIDGET(view.webView());
    auto allocated = [&] {
        return gtk_widget_get_allocated_width(widget) == width && gtk_widget_get_allocated_height(widget) == height;
    };
    // The toolkit's size is the view's, not yet the page's: only the page's
    // word that it has it ends the work, once per size and process.
    const bool sizedBefore = allocated();
    Tracker& tracker = trackerOf(view.webView());
    if (sizedBefore && tracker.pageSize == std::pair{width, height}) return;
    tracker.pageSize = {0, 0};
    if (!sizedBefore) view.setSize(width, height);
    // The toolkit and the page process take the new size in their own time.
    const std::string check = "window.innerWidth === " + std::to_string(std::lround(points.width)) +
                              " && window.innerHeight === " + std::to_string(std::lround(points.height));
    // Bounded as one answer, and never the driver's long one: a page that
    // does not take it (a fixed layout) is drawn as it is.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(std::min(EngineView::kAnswerSeconds, EngineView::answerSeconds()));
    // A view that had the size before the page did (made at it, or laid
    // at its place) reports it once the engine hands it on: waited for.
    while (view.answering() && std::chrono::steady_clock::now() < end) {
        const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        const EngineView::Result said = view.evaluateNow(check, std::max(0.05, left), EngineView::kAppWorld);
        if (said.text == "true") {
            trackerOf(view.webView()).pageSize = {width, height};
            return;
        }
        // One turn of the engine's events: the toolkit's resize.
        bool turned = false;
        WebEngine::runEvents([&] { return std::exchange(turned, true); }, 0.02);
    }
}

uint64_t documentGeneration(EngineView& view) { return trackerOf(view.webView()).generation; }

bool loadingOrFetching(EngineView& view) {
    return view.isLoading() || trackerOf(view.webView()).requests->pending > 0;
}

Activity activity(EngineView& view) {
    Activity out;
    out.loading = view.isLoading();
    if (out.loading) return out;
    const auto requests = trackerOf(view.webView()).requests;
    out.pending = requests->pending;
    // A page whose document began before the watch started gets it now.
    auto state = evaluateJSON(view, std::string(kWatchScript) + kActivityScript);
    if (!state || !state->is_object()) return out;
    const int64_t changes = state->value("changes", int64_t{-1});
    // A request that ended is a change too (what its reply brings may show).
    out.changes = changes < 0 ? -1 : changes + requests->ended;
    return out;
}

namespace {

Content contentFrom(const std::optional<nlohmann::json>& state) {
    Content out;
    if (!state || !state->is_object()) return out;
    out.valid = true;
    for (const auto& t : state->value("texts", nlohmann::json::array()))
        out.texts.push_back({t.value("t", ""), rectOf(t.value("r", nlohmann::json::object())), t.value("typed", false)});
    for (const auto& i : state->value("inputs", nlohmann::json::array())) {
        Input input;
        for (const auto& name : i.value("names", nlohmann::json::array()))
            if (name.is_string()) input.names.push_back(name.get<std::string>());
        input.rect = rectOf(i.value("r", nlohmann::json::object()));
        out.inputs.push_back(std::move(input));
    }
    out.scrolls = state->value("scrolls", false);
    out.scrollY = state->value("sy", 0.0);
    return out;
}

std::optional<nlohmann::json> parsed(const EngineView::Result& result) {
    if (result.exception) return std::nullopt;
    auto json = nlohmann::json::parse(result.text, nullptr, false);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

// The engine's pixels in an image of our own (the engine's surface may be of
// another kind); takes the surface.
gfx::ImagePtr imageFrom(cairo_surface_t* surface, double scale);

} // namespace

Content content(EngineView& view) { return contentFrom(evaluateJSON(view, std::string(kInputNames) + kContentScript)); }

void contentLater(EngineView& view, std::function<void(Content)> completion) {
    view.evaluate(
        std::string(kInputNames) + kContentScript,
        [completion = std::move(completion)](const EngineView::Result& result) {
            completion(contentFrom(parsed(result)));
        },
        EngineView::kAppWorld);
}

void pixelsLater(EngineView& view, std::function<void(gfx::ImagePtr)> completion) {
    WebKitWebView* webView = view.webView();
    view.snapshotSurface([webView, completion = std::move(completion)](cairo_surface_t* surface) {
        completion(imageFrom(surface, std::max(1.0, webkit_web_view_get_zoom_level(webView))));
    });
}

gfx::ImagePtr pixels(EngineView& view) {
    if (!view.answering()) return nullptr;
    // Shared with the engine's answer, which may come after the wait gave up.
    struct Call {
        bool done = false;
        bool gaveUp = false;
        cairo_surface_t* surface = nullptr;
        ~Call() {
            if (surface) cairo_surface_destroy(surface);
        }
    };
    auto call = std::make_shared<Call>();
    GCancellable* cancellable = g_cancellable_new();
    // The completion never comes once the view is gone.
    view.snapshotSurface(
        [call, engine = &view](cairo_surface_t* surface) {
            call->surface = surface;
            call->done = true;
            // Late, even cancelled, it still shows the page answers: nothing
            // else would ask a page taken for one that does not.
            if (call->gaveUp) engine->noteAnswered();
        },
        cancellable);
    WebEngine::runEvents([&] { return call->done; }, EngineView::answerSeconds());
    if (!call->done) {
        // A page that is drawing answers the cancellation at once; one that
        // does not answer that either is drawn from what it gave last.
        g_cancellable_cancel(cancellable);
        WebEngine::runEvents([&] { return call->done; }, EngineView::answerSeconds());
        if (!call->done) {
            call->gaveUp = true;
            view.noteUnanswered();
        }
    }
    g_object_unref(cancellable);
    if (!call->done) return nullptr;
    cairo_surface_t* surface = std::exchange(call->surface, nullptr);
    return imageFrom(surface, std::max(1.0, webkit_web_view_get_zoom_level(view.webView())));
}

namespace {

gfx::ImagePtr imageFrom(cairo_surface_t* surface, double scale) {
    if (!surface) return nullptr;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_t* probe = cairo_create(surface);
    cairo_clip_extents(probe, &x1, &y1, &x2, &y2);
    cairo_destroy(probe);
    const int width = static_cast<int>(x2 - x1), height = static_cast<int>(y2 - y1);
    if (width <= 0 || height <= 0) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Copied when first drawn or read: a fresh bitmap of the page's size
    // costs its page faults (5-28 ms here), which a settle that only checks
    // the page need not pay. The engine's surface is ours alone and never
    // changes.
    std::shared_ptr<cairo_surface_t> held(surface, cairo_surface_destroy);
    return gfx::imageMadeLazily(
        width, height,
        [held, x1, y1, width, height] {
            std::vector<uint32_t> data(static_cast<size_t>(width) * static_cast<size_t>(height));
            cairo_surface_t* image = cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(data.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
            cairo_t* cr = cairo_create(image);
            cairo_set_source_surface(cr, held.get(), -x1, -y1);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(image);
            cairo_surface_destroy(image);
            return data;
        },
        scale);
}

} // namespace

void tapAt(EngineView& view, ui::Point p, std::function<void()> taken) {
    view.evaluate(
        std::string(kTapScript) + "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")",
        [taken = std::move(taken)](const EngineView::Result&) {
            if (taken) taken();
        },
        EngineView::kAppWorld);
}

bool typeInto(EngineView& view, const std::string& name, const std::string& text, bool replace) {
    const auto result = view.evaluateNow(std::string(kInputNames) + kTypeScript + "(" + quoted(name) + "," +
                                             quoted(text) + "," + (replace ? "true" : "false") + ")",
                                         -1, EngineView::kAppWorld);
    return !result.exception && result.text == "ok";
}

namespace {

std::string scrollScript(double dy) {
    return "(function(){var y=window.scrollY;window.scrollBy({top:" + std::to_string(dy) +
           ",left:0,behavior:'instant'});return window.scrollY!==y;})()";
}

} // namespace

bool scrollBy(EngineView& view, double dy) {
    const auto result = view.evaluateNow(scrollScript(dy), -1, EngineView::kAppWorld);
    return !result.exception && result.text == "true";
}

void scrollByLater(EngineView& view, double dy, std::function<void()> taken) {
    view.evaluate(
        scrollScript(dy),
        [taken = std::move(taken)](const EngineView::Result&) {
            if (taken) taken();
        },
        EngineView::kAppWorld);
}

} // namespace web::screen
