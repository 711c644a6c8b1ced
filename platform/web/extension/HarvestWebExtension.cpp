// Loaded by the engine's web processes (never linked into the client): keeps
// a page's session fields on the origin its first request was allowed to
// reach, on every later hop (redirects and sub-resources); puts the objects
// the client exposes into the frames of the origin it names, forwarding their
// calls to the client and keeping the functions a page handed over for the
// client's asynchronous calls into the page.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <webkit2/webkit-web-extension.h>

#include "platform/web/extension/SessionScope.h"

namespace {

using web::extension::SessionScope;

void freeScope(gpointer data) { delete static_cast<SessionScope*>(data); }

// What the extension keeps for a page, made on first use, freed with the page.
template <class T>
T& pageData(WebKitWebPage* page, const char* key) {
    auto* data = static_cast<T*>(g_object_get_data(G_OBJECT(page), key));
    if (!data) {
        data = new T();
        g_object_set_data_full(G_OBJECT(page), key, data, [](gpointer p) { delete static_cast<T*>(p); });
    }
    return *data;
}

// The session fields each page address was first loaded with by the client.
using SessionPages = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
SessionPages& sessionPages(WebKitWebPage* page) { return pageData<SessionPages>(page, "harvest-session-pages"); }

gboolean sendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;
    const char* uri = webkit_uri_request_get_uri(request);
    // A page request of the client names its scope in a field of its own,
    // which never leaves the engine.
    const char* marker = soup_message_headers_get_one(headers, SessionScope::kField);
    if (marker) {
        auto* scope = new SessionScope(SessionScope::parse(marker));
        soup_message_headers_remove(headers, SessionScope::kField);
        if (uri && scope->allows(uri)) {
            auto& fields = sessionPages(page)[uri];
            fields.clear();
            for (const auto& name : scope->fields)
                if (const char* value = soup_message_headers_get_one(headers, name.c_str()))
                    fields.emplace_back(name, value);
        }
        g_object_set_data_full(G_OBJECT(page), SessionScope::kField, scope, freeScope);
    }
    auto* scope = static_cast<SessionScope*>(g_object_get_data(G_OBJECT(page), SessionScope::kField));
    if (!scope || !uri) return FALSE;
    if (!scope->allows(uri)) {
        for (const auto& field : scope->fields) soup_message_headers_remove(headers, field.c_str());
        return FALSE;
    }
    // Back, forward or a reload to a page the client loaded: the engine's
    // history keeps no header fields, the platform's kept the request's.
    if (!marker) {
        const auto& pages = sessionPages(page);
        if (auto it = pages.find(uri); it != pages.end())
            for (const auto& [name, value] : it->second)
                if (!soup_message_headers_get_one(headers, name.c_str()))
                    soup_message_headers_replace(headers, name.c_str(), value.c_str());
    }
    return FALSE;
}

// --- exposed objects

constexpr const char* kStateKey = "harvest-exposed";

// What the client exposed on the page's current document, and the functions
// that document handed over (kept until the next document).
struct PageState {
    std::map<uint64_t, JSCValue*> callbacks;
    uint64_t nextCallback = 1;
    ~PageState() { clear(); }
    void clear() {
        for (auto& [id, fn] : callbacks) g_object_unref(fn);
        callbacks.clear();
    }
};

PageState& stateOf(WebKitWebPage* page) { return pageData<PageState>(page, kStateKey); }

struct Method {
    WebKitWebPage* page;
    std::string object;
    std::string name;
    std::string constant; // JSON; empty: the call goes to the client
};

std::string jsonOf(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value)) return "null";
    char* text = jsc_value_to_json(value, 0);
    std::string out = text ? text : "null";
    g_free(text);
    return out;
}

JSCValue* callMethod(GPtrArray* args, Method* method) {
    JSCContext* context = jsc_context_get_current();
    if (!method->constant.empty()) return jsc_value_new_from_json(context, method->constant.c_str());
    PageState& state = stateOf(method->page);
    std::string list;
    for (guint i = 0; i < args->len; ++i) {
        auto* arg = static_cast<JSCValue*>(g_ptr_array_index(args, i));
        if (i) list += ",";
        if (jsc_value_is_function(arg)) {
            const uint64_t id = state.nextCallback++;
            state.callbacks[id] = JSC_VALUE(g_object_ref(arg));
            list += "{\"$callback\":" + std::to_string(id) + "}";
        } else {
            list += jsonOf(arg);
        }
    }
    const std::string message = "{\"object\":" + nlohmann::json(method->object).dump() +
                                ",\"method\":" + nlohmann::json(method->name).dump() + ",\"args\":[" + list + "]}";
    webkit_web_page_send_message_to_view(method->page,
                                         webkit_user_message_new("call", g_variant_new_string(message.c_str())),
                                         nullptr, nullptr, nullptr);
    return jsc_value_new_undefined(context);
}

// Calls a function the page handed over, from the client's asynchronous call
// into the page: its result (a promise is awaited by the engine), or what it
// throws; one of a document the page has left is missing.
JSCValue* callBack(double id, JSCValue* args, gpointer data) {
    auto* page = static_cast<WebKitWebPage*>(data);
    JSCContext* context = jsc_context_get_current();
    PageState& state = stateOf(page);
    auto it = state.callbacks.find(static_cast<uint64_t>(id));
    if (id < 1 || it == state.callbacks.end()) {
        jsc_context_throw(context, "not a function of this page");
        return jsc_value_new_undefined(context);
    }
    std::vector<JSCValue*> params;
    if (args && jsc_value_is_array(args)) {
        JSCValue* length = jsc_value_object_get_property(args, "length");
        const int32_t count = jsc_value_to_int32(length);
        g_object_unref(length);
        for (int32_t i = 0; i < count; ++i) params.push_back(jsc_value_object_get_property_at_index(args, i));
    }
    // What the function throws stays the context's exception: the caller sees it.
    JSCValue* result = jsc_value_function_callv(it->second, static_cast<guint>(params.size()), params.data());
    for (auto* p : params) g_object_unref(p);
    return result ? result : jsc_value_new_undefined(context);
}

// The name under which the client reaches the functions a page handed over.
constexpr const char* kCallBackName = "__harvestCallBack";

// Once per document, on its window: read-only, so a page cannot swap it.
void offerCallBacks(WebKitWebPage* page, JSCContext* context) {
    JSCValue* global = jsc_context_get_global_object(context);
    if (!jsc_value_object_has_property(global, kCallBackName)) {
        JSCValue* fn = jsc_value_new_function(context, kCallBackName, G_CALLBACK(callBack), page, nullptr,
                                              JSC_TYPE_VALUE, 2, G_TYPE_DOUBLE, JSC_TYPE_VALUE);
        jsc_value_object_define_property_data(global, kCallBackName, static_cast<JSCValuePropertyFlags>(0), fn);
        g_object_unref(fn);
    }
    g_object_unref(global);
}

// The object into the main frame when its document is of the named origin,
// then into every frame below it that is of the same origin; the ready script
// runs in each.
void expose(WebKitWebPage* page, const nlohmann::json& spec) {
    // The frame interface is the only way to a frame's script context here.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitFrame* main = webkit_web_page_get_main_frame(page);
    G_GNUC_END_IGNORE_DEPRECATIONS
    const char* uri = main ? webkit_frame_get_uri(main) : nullptr;
    const std::string origin = spec.value("origin", "");
    if (!uri || origin.empty() || SessionScope::originOf(uri) != origin) return;
    const std::string name = spec.value("object", "");
    if (name.empty()) return;
    JSCContext* context = webkit_frame_get_js_context(main);
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    auto add = [&](const std::string& method, const std::string& constant) {
        auto* data = new Method{page, name, method, constant};
        JSCValue* fn = jsc_value_new_function_variadic(context, method.c_str(), G_CALLBACK(callMethod), data,
                                                       [](gpointer p) { delete static_cast<Method*>(p); },
                                                       JSC_TYPE_VALUE);
        jsc_value_object_set_property(object, method.c_str(), fn);
        g_object_unref(fn);
    };
    const nlohmann::json methods = spec.value("methods", nlohmann::json::array());
    const nlohmann::json constants = spec.value("constants", nlohmann::json::object());
    for (const auto& method : methods)
        if (method.is_string()) add(method.get<std::string>(), "");
    for (const auto& [method, value] : constants.items()) add(method, value.dump());
    jsc_context_set_value(context, name.c_str(), object);
    offerCallBacks(page, context);
    const std::string ready = spec.value("ready", "");
    // Only frames whose document is of the origin (an error page is not;
    // another origin's refuses to be read at all).
    JSCValue* walk = jsc_context_evaluate(
        context,
        "(function(name, o, ready, origin) {"
        " function originOf(w) { var u = new URL(w.location.href);"
        "  return u.protocol + '//' + u.hostname.toLowerCase() + ':' + (u.port || (u.protocol === 'https:' ? '443' : '80')); }"
        " (function walk(w) { for (var i = 0; i < w.frames.length; i++) { var f = w.frames[i];"
        "  try { if (originOf(f) !== origin) continue; f[name] = o; if (ready) f.eval(ready); } catch (e) { continue; }"
        "  walk(f); } })(window); })",
        -1);
    JSCValue* nameValue = jsc_value_new_string(context, name.c_str());
    JSCValue* readyValue = jsc_value_new_string(context, ready.c_str());
    JSCValue* originValue = jsc_value_new_string(context, origin.c_str());
    JSCValue* params[] = {nameValue, object, readyValue, originValue};
    if (JSCValue* r = jsc_value_function_callv(walk, 4, params)) g_object_unref(r);
    g_object_unref(originValue);
    jsc_context_clear_exception(context);
    if (!ready.empty()) {
        if (JSCValue* r = jsc_context_evaluate(context, ready.c_str(), -1)) g_object_unref(r);
        jsc_context_clear_exception(context);
    }
    g_object_unref(readyValue);
    g_object_unref(nameValue);
    g_object_unref(walk);
    g_object_unref(object);
    g_object_unref(context);
}

gboolean messageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    const std::string name = webkit_user_message_get_name(message);
    GVariant* params = webkit_user_message_get_parameters(message);
    if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE_STRING)) return FALSE;
    const nlohmann::json body = nlohmann::json::parse(g_variant_get_string(params, nullptr), nullptr, false);
    if (!body.is_object()) return FALSE;
    if (name == "expose") {
        expose(page, body);
        return TRUE;
    }
    return FALSE;
}

// A frame's document finished loading: the client hears of it as the
// platform reported every frame's load.
void frameLoaded(const char* url, gpointer data) {
    if (!url || g_strcmp0(url, "about:blank") == 0) return;
    webkit_web_page_send_message_to_view(static_cast<WebKitWebPage*>(data),
                                         webkit_user_message_new("frame", g_variant_new_string(url)), nullptr, nullptr,
                                         nullptr);
}

// A new document in the main frame drops what the last one handed over; one
// in a frame reports its load.
void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (webkit_frame_is_main_frame(frame)) {
        stateOf(page).clear();
        return;
    }
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* notify = jsc_value_new_function(context, nullptr, G_CALLBACK(frameLoaded), page, nullptr, G_TYPE_NONE, 1,
                                              G_TYPE_STRING);
    JSCValue* hook = jsc_context_evaluate(
        context, "(function (notify) { window.addEventListener('load', function () { notify(location.href); }); })", -1);
    if (JSCValue* r = jsc_value_function_call(hook, JSC_TYPE_VALUE, notify, G_TYPE_NONE)) g_object_unref(r);
    jsc_context_clear_exception(context);
    g_object_unref(hook);
    g_object_unref(notify);
    g_object_unref(context);
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(sendRequest), nullptr);
    g_signal_connect(page, "user-message-received", G_CALLBACK(messageReceived), nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowObjectCleared),
                     nullptr);
}
