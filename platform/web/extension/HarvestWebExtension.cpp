// Loaded by the engine's web processes (never linked into the client): keeps
// a page's session fields on the origin its first request was allowed to
// reach, on every later hop (redirects and sub-resources).
#include <string>
#include <vector>

#include <webkit2/webkit-web-extension.h>

#include "platform/web/extension/SessionScope.h"

namespace {

using web::extension::SessionScope;

void freeScope(gpointer data) { delete static_cast<SessionScope*>(data); }

gboolean sendRequest(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    if (!headers) return FALSE;
    const char* uri = webkit_uri_request_get_uri(request);
    // A page request of the client names its scope in a field of its own,
    // which never leaves the engine.
    if (const char* marker = soup_message_headers_get_one(headers, SessionScope::kField)) {
        auto* scope = new SessionScope(SessionScope::parse(marker));
        soup_message_headers_remove(headers, SessionScope::kField);
        g_object_set_data_full(G_OBJECT(page), SessionScope::kField, scope, freeScope);
    }
    auto* scope = static_cast<SessionScope*>(g_object_get_data(G_OBJECT(page), SessionScope::kField));
    if (!scope || !uri || scope->allows(uri)) return FALSE;
    for (const auto& field : scope->fields) soup_message_headers_remove(headers, field.c_str());
    return FALSE;
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(sendRequest), nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) void webkit_web_extension_initialize(WebKitWebExtension* extension) {
    g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
}
