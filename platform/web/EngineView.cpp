#include "platform/web/EngineView.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/web/UserAgent.h"
#include "platform/web/extension/SessionScope.h"
#include "platform/web/WebEngine.h"

namespace web {

namespace {

constexpr double kDefaultTimeout = 20;

NavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return NavigationType::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return NavigationType::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return NavigationType::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD: return NavigationType::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return NavigationType::FormResubmitted;
    default: return NavigationType::Other;
    }
}

net::HTTPRequest requestFrom(WebKitURIRequest* request) {
    net::HTTPRequest out;
    out.url = webkit_uri_request_get_uri(request);
    if (const char* method = webkit_uri_request_get_http_method(request)) out.method = method;
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer data) {
                static_cast<net::HTTPHeaders*>(data)->add(name, value);
            },
            &out.headers);
    }
    return out;
}

// The platform's error for an engine failure.
fnd::Error errorFrom(const GError* error, const std::string& url) {
    namespace ue = fnd::url_error;
    long code = ue::kCannotConnectToHost;
    std::string domain = ue::kDomain;
    if (error->domain == WEBKIT_POLICY_ERROR) {
        domain = kWebKitErrorDomain;
        code = error->code;
    } else if (error->domain == WEBKIT_NETWORK_ERROR && error->code == WEBKIT_NETWORK_ERROR_CANCELLED) {
        code = ue::kCancelled;
    } else if (error->domain == G_RESOLVER_ERROR) {
        code = ue::kCannotFindHost;
    } else if (error->domain == G_TLS_ERROR) {
        code = ue::kSecureConnectionFailed;
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_TIMED_OUT) {
        code = ue::kTimedOut;
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CANCELLED) {
        code = ue::kCancelled;
    } else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_CONNECTION_CLOSED) {
        code = ue::kNetworkConnectionLost;
    }
    return fnd::Error(domain, code, error->message ? error->message : "", {{"NSErrorFailingURLStringKey", url}});
}

std::string hostOf(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return {};
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
    return host;
}

// Whether `certificate` chains to the configured authority and names the host
// of `uri`; if so it is allowed for that host from now on.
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
    if (flags != 0) return false;
    webkit_web_context_allow_tls_certificate_for_host(WebEngine::shared().context(), certificate, host.c_str());
    return true;
}

// The configured authority's own certificate, allowed for each name it
// carries and vouches for: the client's stand-in serves that very
// certificate, so its pages load without a failed first attempt.
void allowConfiguredCertificate() {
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
        if (g_tls_certificate_verify(ca, identity, ca) == 0)
            webkit_web_context_allow_tls_certificate_for_host(WebEngine::shared().context(), ca, name.c_str());
        g_object_unref(identity);
    }
    if (dns) g_ptr_array_unref(dns);
    if (ips) g_ptr_array_unref(ips);
    g_object_unref(ca);
}

WebKitCookieManager* cookieManager() {
    return webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(WebEngine::shared().context()));
}

// Settings and page content of its own: views related for their page process
// would otherwise share them, and the WebKit-like view sets both.
WebKitWebView* newWebView(WebKitWebView* relative, WebKitWebContext* context) {
    WebKitSettings* settings = webkit_settings_new();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    auto* view = WEBKIT_WEB_VIEW(relative ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relative, "settings",
                                                         settings, "user-content-manager", content, nullptr)
                                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings",
                                                         settings, "user-content-manager", content, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    return view;
}

net::HTTPResponse responseFrom(WebKitURIResponse* response) {
    net::HTTPResponse out;
    out.url = out.finalURL = webkit_uri_response_get_uri(response) ? webkit_uri_response_get_uri(response) : "";
    out.statusCode = webkit_uri_response_get_status_code(response);
    if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
        soup_message_headers_foreach(
            headers,
            [](const char* name, const char* value, gpointer data) {
                static_cast<net::HTTPHeaders*>(data)->add(name, value);
            },
            &out.headers);
        if (const char* type = soup_message_headers_get_one(headers, "Content-Type")) out.setContentType(type);
    }
    if (out.mimeType.empty() && webkit_uri_response_get_mime_type(response))
        out.mimeType = webkit_uri_response_get_mime_type(response);
    return out;
}

// A policy decision the client answers later; unanswered, it is ignored.
struct PendingDecision {
    WebKitPolicyDecision* decision;
    bool answered = false;
    explicit PendingDecision(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
    ~PendingDecision() {
        if (!answered) webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    void answer(bool allow) {
        if (std::exchange(answered, true)) return;
        if (allow)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
    }
    static std::function<void(bool)> answerFor(WebKitPolicyDecision* d) {
        auto pending = std::make_shared<PendingDecision>(d);
        return [pending](bool allow) { pending->answer(allow); };
    }
};

// A script panel the client answers later; unanswered, it closes with the
// defaults (confirm false, prompt null). The engine must not see it closed
// while it is still announcing it, so it closes in a later turn, and only
// while its view lives.
struct PendingDialog {
    WebKitScriptDialog* dialog;
    std::shared_ptr<bool> alive;
    bool answered = false;
    PendingDialog(WebKitScriptDialog* d, std::shared_ptr<bool> viewAlive)
        : dialog(webkit_script_dialog_ref(d)), alive(std::move(viewAlive)) {}
    ~PendingDialog() {
        answer({});
        webkit_script_dialog_unref(dialog);
    }
    void answer(const EngineView::Client::DialogAnswer& a) {
        if (std::exchange(answered, true)) return;
        const auto type = webkit_script_dialog_get_dialog_type(dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, a.confirmed);
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && a.text) webkit_script_dialog_prompt_set_text(dialog, a.text->c_str());
        fnd::MainQueue::async([d = webkit_script_dialog_ref(dialog), alive = alive] {
            if (*alive) webkit_script_dialog_close(d);
            webkit_script_dialog_unref(d);
        });
    }
};

// The cookies of a page request's own "Cookie" field. The engine's cookie
// handling replaces that field with its store's cookies, so they go into its
// store for the request's host, until the load commits; they never become the
// client's.
std::vector<net::Cookie>& requestCookies() {
    static std::vector<net::Cookie> cookies;
    return cookies;
}
// The origin they are for: cookies ignore ports, so a redirect to another
// origin drops them before it is followed.
std::string& requestCookiesOrigin() {
    static std::string origin;
    return origin;
}

bool isRequestCookie(const net::Cookie& c) {
    for (const auto& r : requestCookies())
        if (r.name == c.name && r.value == c.value && r.domain == c.domain) return true;
    return false;
}

GList* withRequestCookies(GList* list, const net::HTTPRequest& request) {
    requestCookies().clear();
    const std::string field = request.headers.value("Cookie");
    const bool allowed = !request.scope || !request.scope->covers("Cookie") ||
                         (request.scope->allows && request.scope->allows(request.url));
    const std::string host = hostOf(request.url.c_str());
    if (field.empty() || !allowed || host.empty()) return list;
    requestCookiesOrigin() = extension::SessionScope::originOf(request.url);
    size_t start = 0;
    while (start < field.size()) {
        size_t end = field.find(';', start);
        if (end == std::string::npos) end = field.size();
        std::string pair = field.substr(start, end - start);
        start = end + 1;
        pair.erase(0, pair.find_first_not_of(' '));
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        net::Cookie c;
        c.name = pair.substr(0, eq);
        c.value = pair.substr(eq + 1);
        c.domain = host;
        c.path = "/";
        requestCookies().push_back(c);
        list = g_list_append(list, soup_cookie_new(c.name.c_str(), c.value.c_str(), host.c_str(), "/", -1));
    }
    return list;
}

// Out of the engine's store; `then` runs once the store has let them go.
void dropRequestCookies(std::function<void()> then = nullptr) {
    struct Countdown {
        size_t left;
        std::function<void()> then;
    };
    if (requestCookies().empty()) {
        if (then) then();
        return;
    }
    auto* countdown = new Countdown{requestCookies().size(), std::move(then)};
    for (const auto& c : requestCookies()) {
        SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1);
        webkit_cookie_manager_delete_cookie(
            cookieManager(), cookie, nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(source), async, nullptr);
                auto* c = static_cast<Countdown*>(data);
                if (--c->left > 0) return;
                if (c->then) c->then();
                delete c;
            },
            countdown);
        soup_cookie_free(cookie);
    }
}

// The engine's cookies as the client last knew them, and which hand-over of
// the client's store that was. A look at the engine's store taken before the
// last hand-over is stale: the client's store was the truth then.
struct KnownCookies {
    std::vector<net::Cookie> cookies;
    uint64_t handOver = 0;
};
KnownCookies& knownCookies() {
    static KnownCookies known;
    return known;
}

bool sameCookie(const net::Cookie& a, const net::Cookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// A message handler's connection: the view may be gone when the signal comes.
struct MessageHook {
    EngineView* view;
    std::shared_ptr<bool> alive;
    std::string name;
};

} // namespace

// Signal handlers; `self` is the view, disconnected before it goes.
struct EngineView::Signals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // Left to decideLaterPolicy (below) when the client answers later.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE || self->client_.decideLater) return FALSE;
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const net::HTTPRequest request = requestFrom(webkit_navigation_action_get_request(action));
        const NavigationType kind = navigationType(webkit_navigation_action_get_navigation_type(action));
        if (!self->inPlace_.empty() && request.url == self->inPlace_) {
            // Already decided as the link it came from.
            self->inPlace_.clear();
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        const bool allow = !self->client_.decide || self->client_.decide(request, kind);
        if (allow && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // No second window here: a link aimed at a new one opens in this view.
            webkit_policy_decision_ignore(decision);
            self->inPlace_ = request.url;
            auto alive = self->alive_;
            fnd::MainQueue::async([self, alive, url = request.url] {
                if (*alive) webkit_web_view_load_uri(self->view_, url.c_str());
            });
            return TRUE;
        }
        if (allow) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        webkit_policy_decision_ignore(decision);
        // The engine reports nothing for a navigation it never started.
        self->refused_ = true;
        auto alive = self->alive_;
        const std::string url = request.url;
        fnd::MainQueue::async([self, alive, url] {
            if (!*alive) return;
            if (self->client_.didFail)
                self->client_.didFail(fnd::Error(kWebKitErrorDomain, kFrameLoadInterruptedByPolicyChange,
                                                 "Frame load interrupted", {{"NSErrorFailingURLStringKey", url}}));
        });
        return TRUE;
    }

    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // The view's cached state first, so the events below read it fresh.
        if (self->client_.stateChanged) self->client_.stateChanged();
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->awaitingStart_ = false;
            self->untrusted_ = false;
            self->stopRequested_ = false;
            self->loadReported_ = false;
            self->skipFinish_ = false;
            if (self->client_.didStart) self->client_.didStart();
            break;
        case WEBKIT_LOAD_REDIRECTED: break;
        case WEBKIT_LOAD_COMMITTED:
            // The time-out is the document's: a slow picture never fails a page on show.
            self->endLoad();
            self->committed_ = self->pending_;
            self->committed_.url = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
            if (self->client_.didCommit) self->client_.didCommit();
            break;
        case WEBKIT_LOAD_FINISHED:
            if (self->awaitingStart_ || std::exchange(self->skipFinish_, false) || self->loadReported_) break;
            self->endLoad();
            if (self->client_.didFinish) self->client_.didFinish();
            break;
        }
        if (self->client_.stateChanged) self->client_.stateChanged();
    }

    static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // The end of a load this view replaced: not the new one's.
        if (self->awaitingStart_) return TRUE;
        // Once the engine refused a host's certificate (in any view, a picture
        // or a frame included) it cancels later loads there without a word:
        // a secure load that ends so, unasked, is that refusal.
        const bool refusedBefore = uri && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
                                   !self->stopRequested_ && g_str_has_prefix(uri, "https:");
        if (std::exchange(self->untrusted_, false) || refusedBefore) {
            self->failLoad(fnd::Error(fnd::url_error::kDomain, fnd::url_error::kServerCertificateUntrusted,
                                      "The certificate for this server is invalid.",
                                      {{"NSErrorFailingURLStringKey", uri ? uri : ""}}));
            return TRUE;
        }
        // A cancellation is reported only when stopLoading asked for it: the
        // engine also cancels loads it replaced or that ended otherwise (a
        // time-out, a certificate check), which are not the page's failures.
        const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                               g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (cancelled && !self->stopRequested_) {
            self->skipFinish_ = true;
            return TRUE;
        }
        if (error->domain == WEBKIT_POLICY_ERROR && error->code == kFrameLoadInterruptedByPolicyChange &&
            self->refused_)
            return TRUE; // reported when refused
        self->failLoad(errorFrom(error, uri ? uri : ""));
        return TRUE;
    }

    static gboolean tlsFailed(WebKitWebView*, const char* uri, GTlsCertificate* certificate, GTlsCertificateFlags,
                              gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // The engine trusts the system's authorities; the client also trusts
        // its configured one. A certificate that one issued for this host is
        // allowed for the host, and the load goes again.
        if (uri && self->tlsRetried_.insert(hostOf(uri)).second && trustedByConfiguredCA(certificate, uri)) {
            self->skipFinish_ = true;
            net::HTTPRequest again = self->pending_;
            if (again.url.empty()) again.url = uri;
            auto alive = self->alive_;
            fnd::MainQueue::async([self, alive, again] {
                if (*alive) self->loadAgain(again);
            });
            return TRUE;
        }
        // The engine ends the load itself (load-failed), reported as untrusted.
        self->untrusted_ = true;
        return FALSE;
    }

    static gboolean messageReceived(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        GVariant* params = webkit_user_message_get_parameters(message);
        if (g_strcmp0(webkit_user_message_get_name(message), "frame") == 0) {
            // Out of the message's dispatch: the client may wait for the page.
            auto alive = self->alive_;
            if (!self->awaitingStart_)
                fnd::MainQueue::async([self, alive] {
                    if (*alive && self->client_.didFinishFrame) self->client_.didFinishFrame();
                });
            return TRUE;
        }
        if (g_strcmp0(webkit_user_message_get_name(message), "call") != 0 || !params ||
            !g_variant_is_of_type(params, G_VARIANT_TYPE_STRING))
            return FALSE;
        if (self->client_.scriptCall) self->client_.scriptCall(g_variant_get_string(params, nullptr));
        return TRUE;
    }

    static void changed(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (self->client_.stateChanged) self->client_.stateChanged();
    }

    // --- hooks of the WebKit-like view; each passes on when its hook is unset

    static void connectPageHooks(EngineView* self) {
        g_signal_connect(self->view_, "decide-policy", G_CALLBACK(decideLaterPolicy), self);
        g_signal_connect(self->view_, "load-changed", G_CALLBACK(loadEvent), self);
        g_signal_connect(self->view_, "script-dialog", G_CALLBACK(scriptDialog), self);
    }

    static gboolean decideLaterPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            if (!self->client_.decideResponse) return FALSE;
            auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            net::HTTPResponse response = responseFrom(webkit_response_policy_decision_get_response(r));
            if (WebKitURIRequest* request = webkit_response_policy_decision_get_request(r))
                response.url = webkit_uri_request_get_uri(request);
            self->client_.decideResponse(response, webkit_response_policy_decision_is_main_frame_main_resource(r),
                                         PendingDecision::answerFor(decision));
            return TRUE;
        }
        if (!self->client_.decideLater) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        net::HTTPRequest request = requestFrom(webkit_navigation_action_get_request(action));
        const NavigationType kind = navigationType(webkit_navigation_action_get_navigation_type(action));
        auto answer = PendingDecision::answerFor(decision);
        if (webkit_navigation_action_is_redirect(action) && !requestCookies().empty() &&
            extension::SessionScope::originOf(request.url) != requestCookiesOrigin()) {
            // The redirected request waits for this answer: the cookies go first.
            auto alive = self->alive_;
            dropRequestCookies([self, alive, request, kind, answer] {
                if (*alive) self->client_.decideLater(request, kind, answer);
            });
            return TRUE;
        }
        self->client_.decideLater(request, kind, answer);
        return TRUE;
    }

    static void loadEvent(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (event == WEBKIT_LOAD_COMMITTED) dropRequestCookies();
        if (event == WEBKIT_LOAD_REDIRECTED && !self->awaitingStart_ && self->client_.didRedirect)
            self->client_.didRedirect();
    }

    static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (!self->client_.scriptDialog) return FALSE;
        Client::Dialog d;
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: d.kind = Client::Dialog::Kind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: d.kind = Client::Dialog::Kind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            d.kind = Client::Dialog::Kind::Prompt;
            if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog)) d.defaultText = text;
            break;
        default:
            // Leaving a page never asks.
            std::make_shared<PendingDialog>(dialog, self->alive_)->answer({true, std::nullopt});
            return TRUE;
        }
        if (const char* message = webkit_script_dialog_get_message(dialog)) d.message = message;
        auto pending = std::make_shared<PendingDialog>(dialog, self->alive_);
        self->client_.scriptDialog(d, [pending](const Client::DialogAnswer& a) { pending->answer(a); });
        return TRUE;
    }

    static void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* hook = static_cast<MessageHook*>(data);
        if (!*hook->alive || !hook->view->client_.scriptMessage) return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        std::string json = "null";
        if (value && !jsc_value_is_undefined(value)) {
            if (char* text = jsc_value_to_json(value, 0)) {
                json = text;
                g_free(text);
            }
        }
        hook->view->client_.scriptMessage(hook->name, json);
    }
};

std::unique_ptr<EngineView> EngineView::create(Client client, int width, int height) {
    WebEngine& engine = WebEngine::shared();
    if (!engine.start()) return nullptr;
    std::unique_ptr<EngineView> view(new EngineView(std::move(client)));
    _WebKitWebView* relative = engine.anyView();
    view->view_ = newWebView(relative, engine.context());
    WebKitSettings* settings = webkit_web_view_get_settings(view->view_);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    view->window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(view->window_), GTK_WIDGET(view->view_));
    view->setSize(width, height);
    gtk_widget_show_all(view->window_);
    view->cancellable_ = g_cancellable_new();

    auto* self = view.get();
    g_signal_connect(view->view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), self);
    g_signal_connect(view->view_, "load-changed", G_CALLBACK(Signals::loadChanged), self);
    g_signal_connect(view->view_, "load-failed", G_CALLBACK(Signals::loadFailed), self);
    g_signal_connect(view->view_, "load-failed-with-tls-errors", G_CALLBACK(Signals::tlsFailed), self);
    g_signal_connect(view->view_, "user-message-received", G_CALLBACK(Signals::messageReceived), self);
    g_signal_connect(view->view_, "notify::title", G_CALLBACK(Signals::changed), self);
    g_signal_connect(view->view_, "notify::estimated-load-progress", G_CALLBACK(Signals::changed), self);
    g_signal_connect(view->view_, "notify::uri", G_CALLBACK(Signals::changed), self);
    Signals::connectPageHooks(self);
    // What pages set is the client's too, as soon as the engine has it.
    static const bool watching = [] {
        g_signal_connect(cookieManager(), "changed", G_CALLBACK(+[](WebKitCookieManager*, gpointer) { pullCookies(); }),
                         nullptr);
        return true;
    }();
    (void)watching;
    engine.viewCreated(view->view_);
    return view;
}

EngineView::EngineView(Client client) : client_(std::move(client)) {}

EngineView::~EngineView() {
    *alive_ = false;
    if (timeout_) timeout_->invalidate();
    if (cancellable_) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (view_) {
        g_signal_handlers_disconnect_by_data(view_, this);
        webkit_web_view_stop_loading(view_);
    }
    if (view_) WebEngine::shared().viewDestroying(view_);
    if (window_) gtk_widget_destroy(window_);
}

void EngineView::setSize(int width, int height) {
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
}

void EngineView::load(const net::HTTPRequest& request) {
    tlsRetried_.clear();
    loadAgain(request);
}

void EngineView::loadAgain(const net::HTTPRequest& request) {
    // Session fields go only where the web process can keep them off other
    // origins: without its extension the load fails closed.
    if (request.scope && !request.scope->fields.empty() && request.scope->allows &&
        request.scope->allows(request.url) && !WebEngine::shared().sessionExtensionReady()) {
        const std::string reason = "no web extension in " + WebEngine::shared().extensionsDirectory() +
                                   ": a page with session fields is not loaded";
        fnd::Log::write("[web] " + reason);
        pending_ = request;
        loadReported_ = false;
        auto alive = alive_;
        fnd::MainQueue::async([this, alive, reason, url = request.url] {
            if (*alive)
                failLoad(fnd::Error(fnd::url_error::kDomain, fnd::url_error::kSecureConnectionFailed, reason,
                                    {{"NSErrorFailingURLStringKey", url}}));
        });
        return;
    }
    allowConfiguredCertificate();
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), userAgent().c_str());
    WebKitURIRequest* r = webkit_uri_request_new(request.url.c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(r)) {
        const bool scopeAllows = request.scope && request.scope->allows && request.scope->allows(request.url);
        for (const auto& [name, value] : request.headers.fields()) {
            // Scoped fields go only where their scope lets them.
            if (request.scope && request.scope->covers(name) && !scopeAllows) continue;
            soup_message_headers_replace(headers, name.c_str(), value.c_str());
        }
        // Later hops (redirects, sub-resources) keep them on this origin only:
        // the web process strips them from a request anywhere else.
        if (scopeAllows && !request.scope->fields.empty()) {
            extension::SessionScope scope{extension::SessionScope::originOf(request.url), request.scope->fields};
            soup_message_headers_replace(headers, extension::SessionScope::kField, scope.format().c_str());
        }
    }
    pending_ = request;
    refused_ = false;
    loadReported_ = false;
    awaitingStart_ = true;
    startTimeout(request.timeout > 0 ? request.timeout : kDefaultTimeout);
    // The page starts from the client's cookies: one store, as on the phone.
    // Taken on the next turn, as the load starts then: what the caller does
    // to the store right after handing over the request counts.
    auto alive = alive_;
    fnd::MainQueue::async([this, alive, r] {
        if (!*alive) {
            g_object_unref(r);
            return;
        }
        pushCookies([this, alive, r] {
            if (*alive) webkit_web_view_load_request(view_, r);
            g_object_unref(r);
        });
    });
}

void EngineView::pushCookies(std::function<void()> then) {
    GList* list = nullptr;
    auto& known = knownCookies();
    known.cookies = net::CookieStore::shared()->cookies();
    ++known.handOver;
    for (const auto& c : known.cookies) {
        SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1);
        soup_cookie_set_secure(cookie, c.secure);
        soup_cookie_set_http_only(cookie, c.httpOnly);
        if (!c.isSessionOnly()) {
            GDateTime* expires = g_date_time_new_from_unix_utc(static_cast<gint64>(c.expires));
            soup_cookie_set_expires(cookie, expires);
            g_date_time_unref(expires);
        }
        list = g_list_prepend(list, cookie);
    }
    list = g_list_reverse(list);
    list = withRequestCookies(list, pending_);
    auto* done = new std::function<void()>(std::move(then));
    if (!list) {
        // Nothing to replace them with: the engine's are cleared.
        webkit_website_data_manager_clear(
            webkit_web_context_get_website_data_manager(WebEngine::shared().context()), WEBKIT_WEBSITE_DATA_COOKIES, 0,
            nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
                webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), async, nullptr);
                (*done)();
            },
            done);
        return;
    }
    webkit_cookie_manager_replace_cookies(
        cookieManager(), list, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<std::function<void()>> done(static_cast<std::function<void()>*>(data));
            webkit_cookie_manager_replace_cookies_finish(WEBKIT_COOKIE_MANAGER(source), async, nullptr);
            (*done)();
        },
        done);
    g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
}

void EngineView::pullCookies() {
    webkit_cookie_manager_get_all_cookies(
        cookieManager(), nullptr,
        [](GObject* source, GAsyncResult* async, gpointer handOver) {
            GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), async, nullptr);
            auto& known = knownCookies();
            if (GPOINTER_TO_SIZE(handOver) != known.handOver) {
                g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
                return;
            }
            auto store = net::CookieStore::shared();
            const std::vector<net::Cookie> before = std::exchange(known.cookies, {});
            auto in = [](const std::vector<net::Cookie>& list, const net::Cookie& c) {
                return std::any_of(list.begin(), list.end(), [&](const net::Cookie& o) { return sameCookie(o, c); });
            };
            // Every cookie the engine holds, a request's own included.
            std::vector<net::Cookie> present;
            for (GList* item = list; item; item = item->next) {
                auto* cookie = static_cast<SoupCookie*>(item->data);
                net::Cookie c;
                c.name = soup_cookie_get_name(cookie);
                c.value = soup_cookie_get_value(cookie);
                c.domain = soup_cookie_get_domain(cookie) ? soup_cookie_get_domain(cookie) : "";
                c.path = soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/";
                c.secure = soup_cookie_get_secure(cookie);
                c.httpOnly = soup_cookie_get_http_only(cookie);
                present.push_back(c);
                if (isRequestCookie(c)) continue;
                if (GDateTime* expires = soup_cookie_get_expires(cookie)) c.expires = g_date_time_to_unix(expires);
                known.cookies.push_back(c);
                // Unchanged by the page since the hand-over: the client's store
                // stays as it is now (it may have changed or removed it since).
                auto was = std::find_if(before.begin(), before.end(), [&](const net::Cookie& o) { return sameCookie(o, c); });
                if (was != before.end() && was->value == c.value) continue;
                store->setCookie(c);
            }
            // Gone from the engine's store: a page removed it.
            for (const auto& c : before)
                if (!in(present, c)) store->deleteCookie(c);
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        },
        GSIZE_TO_POINTER(knownCookies().handOver));
}

void EngineView::loadHTML(const std::string& html, const std::string& baseURL) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), userAgent().c_str());
    pending_ = {};
    pending_.url = baseURL;
    refused_ = false;
    loadReported_ = false;
    awaitingStart_ = true;
    webkit_web_view_load_html(view_, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
}

void EngineView::startTimeout(double seconds) {
    if (timeout_) timeout_->invalidate();
    auto alive = alive_;
    timeout_ = fnd::MainQueue::after(seconds, [this, alive] {
        if (!*alive || !isLoading()) return;
        const std::string url = pending_.url;
        failLoad(fnd::Error(fnd::url_error::kDomain, fnd::url_error::kTimedOut, "The request timed out.",
                            {{"NSErrorFailingURLStringKey", url}}));
        webkit_web_view_stop_loading(view_);
    });
}

void EngineView::failLoad(const fnd::Error& error) {
    if (loadReported_) return;
    loadReported_ = true;
    endLoad();
    if (client_.didFail) client_.didFail(error);
}

void EngineView::endLoad() {
    if (timeout_) {
        timeout_->invalidate();
        timeout_.reset();
    }
}

void EngineView::stop() {
    stopRequested_ = true;
    webkit_web_view_stop_loading(view_);
}
void EngineView::reload() {
    awaitingStart_ = true;
    webkit_web_view_reload(view_);
}
bool EngineView::canGoBack() const { return webkit_web_view_can_go_back(view_); }
bool EngineView::canGoForward() const { return webkit_web_view_can_go_forward(view_); }
void EngineView::goBack() {
    if (!canGoBack()) return;
    awaitingStart_ = true;
    webkit_web_view_go_back(view_);
}

void EngineView::goForward() {
    if (!canGoForward()) return;
    awaitingStart_ = true;
    webkit_web_view_go_forward(view_);
}
bool EngineView::isLoading() const { return webkit_web_view_is_loading(view_); }
double EngineView::progress() const { return webkit_web_view_get_estimated_load_progress(view_); }

std::string EngineView::title() const {
    const char* t = webkit_web_view_get_title(view_);
    return t ? t : "";
}

std::string EngineView::url() const {
    const char* u = webkit_web_view_get_uri(view_);
    return u ? u : "";
}

void EngineView::evaluate(const std::string& script, Evaluation completion) {
    struct Call {
        Evaluation completion;
    };
    auto* call = new Call{std::move(completion)};
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
            Result result;
            if (error) {
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                result.exception = error->message ? error->message : "";
                g_error_free(error);
                if (!cancelled && call->completion) call->completion(result);
                return;
            }
            if (value && !jsc_value_is_undefined(value)) {
                if (char* json = jsc_value_to_json(value, 0)) {
                    result.json = json;
                    g_free(json);
                }
                if (!jsc_value_is_null(value)) {
                    char* text = jsc_value_to_string(value);
                    result.text = text ? text : "";
                    g_free(text);
                }
            }
            if (value) g_object_unref(value);
            if (call->completion) call->completion(result);
        },
        call);
}

void EngineView::expose(const std::string& spec) {
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new("expose", g_variant_new_string(spec.c_str())),
                                         nullptr, nullptr, nullptr);
}

std::optional<std::string> EngineView::callBack(const std::string& request, double timeout) {
    struct State {
        bool done = false;
        std::optional<std::string> reply;
    };
    auto* state = new State();
    // The reply may come after the wait gave up: it then frees the state.
    struct Pending {
        std::shared_ptr<bool> waiting = std::make_shared<bool>(true);
        State* state;
    };
    auto* pending = new Pending{std::make_shared<bool>(true), state};
    auto waiting = pending->waiting;
    webkit_web_view_send_message_to_page(
        view_, webkit_user_message_new("callback", g_variant_new_string(request.c_str())), cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), async, nullptr);
            if (*pending->waiting) {
                pending->state->done = true;
                GVariant* params = reply ? webkit_user_message_get_parameters(reply) : nullptr;
                if (params && g_variant_is_of_type(params, G_VARIANT_TYPE_STRING))
                    pending->state->reply = g_variant_get_string(params, nullptr);
            } else {
                delete pending->state;
            }
            if (reply) g_object_unref(reply);
        },
        pending);
    WebEngine::runEvents([&] { return state->done; }, timeout);
    std::optional<std::string> out = state->reply;
    if (state->done)
        delete state;
    else
        *waiting = false;
    return out;
}

void EngineView::snapshot(const std::string& path, std::function<void(bool)> completion) {
    struct Call {
        std::string path;
        std::function<void(bool)> completion;
    };
    auto* call = new Call{path, std::move(completion)};
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), async, &error);
            if (error) {
                const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
                g_error_free(error);
                if (!cancelled && call->completion) call->completion(false);
                return;
            }
            bool ok = surface != nullptr;
            if (surface && !call->path.empty())
                ok = cairo_surface_write_to_png(surface, call->path.c_str()) == CAIRO_STATUS_SUCCESS;
            if (surface) cairo_surface_destroy(surface);
            if (call->completion) call->completion(ok);
        },
        call);
}

EngineView::Result EngineView::evaluateNow(const std::string& script, double timeout) {
    struct State {
        bool done = false;
        Result result;
    };
    auto state = std::make_shared<State>();
    evaluate(script, [state](const Result& result) {
        state->done = true;
        state->result = result;
    });
    WebEngine::runEvents([&] { return state->done; }, timeout);
    if (!state->done) state->result.exception = "no answer";
    return state->result;
}

// --- page set-up of the WebKit-like view

void EngineView::setPreferences(const Preferences& preferences) {
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_minimum_font_size(settings, static_cast<guint32>(preferences.minimumFontSize));
    // Scripts the client evaluates still run with the page's own off.
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_enable_javascript_markup(settings, preferences.javaScriptEnabled);
    webkit_settings_set_javascript_can_open_windows_automatically(settings,
                                                                  preferences.javaScriptCanOpenWindowsAutomatically);
}

bool EngineView::addMessageHandler(const std::string& name) {
    if (name.empty() || messageHandlers_.count(name)) return false;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    // Connected before the name exists, so no message goes unheard.
    const gulong id = g_signal_connect_data(
        content, ("script-message-received::" + name).c_str(), G_CALLBACK(Signals::scriptMessage),
        new MessageHook{this, alive_, name}, [](gpointer p, GClosure*) { delete static_cast<MessageHook*>(p); },
        GConnectFlags(0));
    if (!webkit_user_content_manager_register_script_message_handler(content, name.c_str())) {
        g_signal_handler_disconnect(content, id);
        return false;
    }
    messageHandlers_[name] = id;
    return true;
}

void EngineView::removeMessageHandler(const std::string& name) {
    auto it = messageHandlers_.find(name);
    if (it == messageHandlers_.end()) return;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    webkit_user_content_manager_unregister_script_message_handler(content, name.c_str());
    g_signal_handler_disconnect(content, it->second);
    messageHandlers_.erase(it);
}

void EngineView::setUserScripts(const std::vector<UserScript>& scripts) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    webkit_user_content_manager_remove_all_scripts(content);
    for (const auto& s : scripts) {
        WebKitUserScript* script = webkit_user_script_new(
            s.source.c_str(), s.mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            s.atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
            nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
}

} // namespace web
