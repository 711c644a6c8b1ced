// Loaded by the engine's web processes (never linked into the client): keeps
// a page's session fields on the origin its first request was allowed to
// reach, on every later hop (redirects and sub-resources), and reports the
// finished loads of frames.
#include <map>
#include <string>
#include <vector>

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

// A frame's document finished loading: the client hears of it as the
// platform reported every frame's load.
void frameLoaded(const char* url, gpointer data) {
    if (!url || g_strcmp0(url, "about:blank") == 0) return;
    webkit_web_page_send_message_to_view(static_cast<WebKitWebPage*>(data),
                                         webkit_user_message_new("frame", g_variant_new_string(url)), nullptr, nullptr,
                                         nullptr);
}

// A new document in a frame reports its load.
void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    if (webkit_frame_is_main_frame(frame)) return;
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
}

} // namespace

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(windowObjectCleared),
                     nullptr);
}
