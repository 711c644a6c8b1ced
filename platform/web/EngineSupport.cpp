/*
 * Converts the engine's navigation kinds, requests and header lists into the platform's types, and
 * lets certificates that verify against the configured authority through the engine.
 * trustedByConfiguredCA checks one certificate the engine refused for a URI's host and, when it
 * chains to that authority, allows it for that host. allowConfiguredCertificate allows the
 * authority's own certificate for each DNS name and IP address it carries and verifies for. Both
 * read net::Config::trustedCA() as PEM and do nothing when it is empty. After allowing anything,
 * both call cookies::holdLoadsUntilNetworkCaughtUp.
 */
#include "platform/web/EngineSupport.h"

#include <string>
#include <vector>

#include "platform/net/Config.h"
#include "platform/web/EngineCookies.h"
#include "platform/web/WebEngine.h"

namespace web::engine {

NavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    // Any engine kind not listed above maps to Other.
    default: return NavigationType::Other;
    }
}

net::HTTPRequest requestFrom(WebKitURIRequest* request) {
    net::HTTPRequest out;
    out.url = webkit_uri_request_get_uri(request);
    // A null method leaves the request's default method in place.
    if (const char* method = webkit_uri_request_get_http_method(request)) out.method = method;
    out.headers = headersFrom(webkit_uri_request_get_http_headers(request));
    return out;
}

net::HTTPHeaders headersFrom(SoupMessageHeaders* headers) {
    net::HTTPHeaders out;
    if (!headers) return out;
    // The callback gets &out as its data and appends each name/value pair in the order soup yields
    // them, so repeated names stay as separate fields.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) { static_cast<net::HTTPHeaders*>(data)->add(name, value); },
        &out);
    return out;
}

bool trustedByConfiguredCA(GTlsCertificate* certificate, const char* uri) {
    const std::string pem = net::Config::trustedCA();
    if (pem.empty() || !certificate) return false;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    const int port = g_uri_get_port(parsed);
    g_uri_unref(parsed);
    if (host.empty()) return false;
    GTlsCertificate* ca = g_tls_certificate_new_from_pem(pem.c_str(), -1, nullptr);
    if (!ca) return false;
    GSocketConnectable* identity = g_network_address_new(host.c_str(), static_cast<guint16>(port > 0 ? port : 443));
    const GTlsCertificateFlags flags = g_tls_certificate_verify(certificate, identity, ca);
    g_object_unref(identity);
    g_object_unref(ca);
    // Any nonzero flag, such as an unknown issuer, expiry or a host mismatch, means the check
    // failed and nothing is allowed.
    if (flags != 0) return false;
    webkit_web_context_allow_tls_certificate_for_host(WebEngine::shared().context(), certificate, host.c_str());
    cookies::holdLoadsUntilNetworkCaughtUp();
    return true;
}

void allowConfiguredCertificate() {
    // Keeps the last PEM handled, so the same authority is processed only once; a changed
    // configuration is processed again.
    static std::string done;
    const std::string pem = net::Config::trustedCA();
    if (pem.empty() || pem == done) return;
    done = pem;
    GTlsCertificate* ca = g_tls_certificate_new_from_pem(pem.c_str(), -1, nullptr);
    if (!ca) return;
    std::vector<std::string> names;
    GPtrArray* dns = nullptr;
    GPtrArray* ips = nullptr;
    g_object_get(ca, "dns-names", &dns, "ip-addresses", &ips, nullptr);
    if (dns)
        for (guint i = 0; i < dns->len; ++i) {
            gsize size = 0;
            // Each DNS name arrives as GBytes and is copied with its explicit size rather than
            // read up to a terminator.
            const auto* data = static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(g_ptr_array_index(dns, i)), &size));
            names.emplace_back(data, size);
        }
    if (ips)
        for (guint i = 0; i < ips->len; ++i) {
            char* text = g_inet_address_to_string(G_INET_ADDRESS(g_ptr_array_index(ips, i)));
            names.emplace_back(text);
            g_free(text);
        }
    for (const auto& name : names) {
        GSocketConnectable* identity = g_network_address_new(name.c_str(), 443);
        // The certificate is verified with itself as the issuer, so a name is allowed only when
        // the certificate both covers it and checks out for it.
        if (g_tls_certificate_verify(ca, identity, ca) == 0)
            webkit_web_context_allow_tls_certificate_for_host(WebEngine::shared().context(), ca, name.c_str());
        g_object_unref(identity);
    }
    if (dns) g_ptr_array_unref(dns);
    if (ips) g_ptr_array_unref(ips);
    g_object_unref(ca);
    // Runs whenever the certificate carried any name, even if none of the names verified.
    if (!names.empty()) cookies::holdLoadsUntilNetworkCaughtUp();
}

} // namespace web::engine
