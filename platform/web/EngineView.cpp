#include "platform/web/EngineView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Config.h"
#include "platform/web/EngineCookies.h"
#include "platform/web/EngineSupport.h"
#include "platform/web/PageProcessRecord.h"
#include "platform/web/UserAgent.h"
#include "platform/web/extension/SessionScope.h"
#include "platform/web/WebEngine.h"

namespace web {

namespace {

constexpr double kDefaultTimeout = 20;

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

} // namespace

// Signal handlers; `self` is the view, disconnected before it goes.
struct EngineView::Signals {
    static gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // The WebKit-like view's when the client answers later.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE || self->client_.decideLater)
            return self->decideForPage(decision, type);
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
        const net::HTTPRequest request = engine::requestFrom(webkit_navigation_action_get_request(action));
        const NavigationType kind = engine::navigationType(webkit_navigation_action_get_navigation_type(action));
        if (!self->inPlace_.empty() && request.url == self->inPlace_) {
            // Already decided as the link it came from.
            self->inPlace_.clear();
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        if (!self->client_.eventsPending || !self->client_.eventsPending()) {
            decide(self, decision, type, request, kind);
            return TRUE;
        }
        // The client's earlier events go first: the engine keeps the decision
        // until the check runs on a turn after them.
        g_object_ref(decision);
        ++self->kept_;
        auto alive = self->alive_;
        fnd::MainQueue::async([self, alive, decision, type, request, kind, serial = self->loadSerial_] {
            if (*alive) {
                --self->kept_;
                if (self->client_.beforeDecide) self->client_.beforeDecide();
            }
            // A navigation the app asked for since (a load, back, a stop, a
            // process gone), there or in what went first, replaces this one:
            // the client is not asked about a page it has left.
            if (*alive && serial == self->loadSerial_)
                decide(self, decision, type, request, kind);
            else
                webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
        });
        return TRUE;
    }

    static void decide(EngineView* self, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                       const net::HTTPRequest& request, NavigationType kind) {
        auto alive = self->alive_;
        const bool allow = !self->client_.decide || self->client_.decide(request, kind);
        // The client may let the view go as it answers.
        if (!*alive) {
            webkit_policy_decision_ignore(decision);
            return;
        }
        // A link aimed at a new window goes on to the engine's `create`, decided.
        if (allow && type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) self->newWindow_ = request.url;
        if (allow) {
            webkit_policy_decision_use(decision);
            return;
        }
        webkit_policy_decision_ignore(decision);
        refuse(self, request.url);
    }

    // The engine reports nothing for a navigation it never started.
    static void refuse(EngineView* self, const std::string& url) {
        self->refused_ = true;
        self->requested_ = false;
        auto alive = self->alive_;
        fnd::MainQueue::async([self, alive, url] {
            if (!*alive) return;
            if (self->client_.didFail)
                self->client_.didFail(fnd::Error(kWebKitErrorDomain, kFrameLoadInterruptedByPolicyChange,
                                                 "Frame load interrupted", {{"NSErrorFailingURLStringKey", url}}));
        });
    }

    // A page asks for a new window (window.open, a link aimed at one). No
    // second window here: the page opens in this view, as a new page the
    // client allows. The WebKit-like view opens none.
    static GtkWidget* create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (self->client_.decideLater) return nullptr;
        const net::HTTPRequest request = engine::requestFrom(webkit_navigation_action_get_request(action));
        const NavigationType kind = engine::navigationType(webkit_navigation_action_get_navigation_type(action));
        // A link was asked already; a script's window.open is asked on the
        // next turn, after what the client still has to hand on.
        const bool asked = std::exchange(self->newWindow_, std::string()) == request.url;
        auto alive = self->alive_;
        fnd::MainQueue::async([self, alive, request, kind, asked, serial = self->loadSerial_] {
            if (!*alive) return;
            if (!asked && self->client_.beforeDecide) self->client_.beforeDecide();
            // As for a kept check: the app moved on, the page's window goes unasked.
            if (!*alive || serial != self->loadSerial_) return;
            if (!asked && self->client_.decide) {
                const bool allow = self->client_.decide(request, kind);
                if (!*alive || serial != self->loadSerial_) return;
                if (!allow) {
                    refuse(self, request.url);
                    return;
                }
            }
            self->inPlace_ = request.url;
            webkit_web_view_load_uri(self->view_, request.url.c_str());
        });
        return nullptr;
    }

    static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // The view's cached state first, so the events below read it fresh.
        if (self->client_.stateChanged) self->client_.stateChanged();
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            // The time-out of a load asked for counts from here, as a phone's
            // counts its request: a page process slow to start on a busy
            // machine, or the cookie hand-over, is no network's fault.
            if (self->requested_)
                self->startTimeout(self->pending_.timeout > 0 ? self->pending_.timeout : kDefaultTimeout);
            self->awaitingStart_ = false;
            self->requested_ = false;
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
            self->processGone_ = false;
            ++self->documents_;
            // Its process runs now: written down, should the program be killed.
            PageProcessRecord::update();
            self->committed_ = self->pending_;
            self->committed_.url = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
            if (self->client_.didCommit) self->client_.didCommit();
            self->watchFirstFrame();
            break;
        case WEBKIT_LOAD_FINISHED:
            if (self->awaitingStart_ || std::exchange(self->skipFinish_, false) || self->loadReported_) break;
            self->endLoad();
            if (self->client_.didFinish) self->client_.didFinish();
            break;
        }
        if (self->client_.stateChanged) self->client_.stateChanged();
        self->pageLoadEvent(event);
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
        if (uri && self->tlsRetried_.insert(cookies::hostOf(uri)).second && engine::trustedByConfiguredCA(certificate, uri)) {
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
        if (g_strcmp0(webkit_user_message_get_name(message), "frame") == 0) {
            // Out of the message's dispatch: the client may wait for the page.
            auto alive = self->alive_;
            if (!self->awaitingStart_)
                fnd::MainQueue::async([self, alive] {
                    if (*alive && self->client_.didFinishFrame) self->client_.didFinishFrame();
                });
            return TRUE;
        }
        return FALSE;
    }

    static void changed(GObject*, GParamSpec*, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (self->client_.stateChanged) self->client_.stateChanged();
    }

    static void responsiveness(GObject*, GParamSpec*, gpointer data) { static_cast<EngineView*>(data)->checkResponsive(); }

    static void terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED              ? "it crashed"
                          : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it used too much memory"
                                                                             : "it stopped answering";
        fnd::Log::write(std::string("[web] the page's process ended: ") + why);
        self->ended_ = why;
        self->processTerminated();
    }

};

std::unique_ptr<EngineView> EngineView::create(Client client, int width, int height) {
    WebEngine& engine = WebEngine::shared();
    if (!engine.start()) return nullptr;
    std::unique_ptr<EngineView> view(new EngineView(std::move(client)));
    engine.startProcesses();
    _WebKitWebView* relative = engine.anyView();
    view->view_ = newWebView(relative, engine.context());
    WebKitSettings* settings = webkit_web_view_get_settings(view->view_);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    // Laid out in the screen's points and drawn at its pixels a point,
    // wherever it shows, from its first frame.
    webkit_web_view_set_zoom_level(view->view_, std::max(1.0, std::round(gfx::Screen::main()->scale())));
    view->window_ = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(view->window_), GTK_WIDGET(view->view_));
    if (width <= 0 || height <= 0) {
        const auto screen = gfx::Screen::main()->size();
        width = static_cast<int>(std::lround(screen.width));
        height = static_cast<int>(std::lround(screen.height));
    }
    view->setPointSize(width, height);
    gtk_widget_show_all(view->window_);
    view->cancellable_ = g_cancellable_new();

    auto* self = view.get();
    g_signal_connect(view->view_, "decide-policy", G_CALLBACK(Signals::decidePolicy), self);
    g_signal_connect(view->view_, "create", G_CALLBACK(Signals::create), self);
    g_signal_connect(view->view_, "load-changed", G_CALLBACK(Signals::loadChanged), self);
    g_signal_connect(view->view_, "load-failed", G_CALLBACK(Signals::loadFailed), self);
    g_signal_connect(view->view_, "load-failed-with-tls-errors", G_CALLBACK(Signals::tlsFailed), self);
    g_signal_connect(view->view_, "user-message-received", G_CALLBACK(Signals::messageReceived), self);
    g_signal_connect(view->view_, "notify::title", G_CALLBACK(Signals::changed), self);
    g_signal_connect(view->view_, "notify::estimated-load-progress", G_CALLBACK(Signals::changed), self);
    g_signal_connect(view->view_, "notify::uri", G_CALLBACK(Signals::changed), self);
    g_signal_connect(view->view_, "notify::is-web-process-responsive", G_CALLBACK(Signals::responsiveness), self);
    g_signal_connect(view->view_, "web-process-terminated", G_CALLBACK(Signals::terminated), self);
    view->connectPageHooks();
    view->listenToBridge();
    // What pages set is the client's too, as soon as the engine has it.
    cookies::watchEngine();
    engine.viewCreated(self);
    return view;
}

EngineView::EngineView(Client client) : client_(std::move(client)) {}

EngineView::~EngineView() {
    WebEngine::checkThread();
    // A page that does not answer takes its process along: stopped, it
    // would outlive the app.
    const bool answers = answering();
    *alive_ = false;
    if (timeout_) timeout_->invalidate();
    if (confirmTimer_) g_source_remove(std::exchange(confirmTimer_, 0u));
    if (cancellable_) {
        g_cancellable_cancel(cancellable_);
        g_object_unref(cancellable_);
    }
    if (view_) {
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
        webkit_web_view_stop_loading(view_);
    }
    if (view_) {
        if (!answers) endProcess("it does not answer, and its page goes");
        WebEngine::shared().viewDestroying(this, answers);
    }
    if (window_) gtk_widget_destroy(window_);
}

void EngineView::setSize(int width, int height) {
    WebEngine::checkThread();
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    gtk_widget_set_size_request(GTK_WIDGET(view_), width, height);
}

void EngineView::setPointSize(int width, int height) {
    const int zoom = static_cast<int>(std::max(1.0, std::round(webkit_web_view_get_zoom_level(view_))));
    setSize(width * zoom, height * zoom);
}

void EngineView::load(const net::HTTPRequest& request) {
    WebEngine::checkThread();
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
        WebEngine::shared().reportMissingExtension();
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
    engine::allowConfiguredCertificate();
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
    failed_.clear();
    ended_.clear();
    refused_ = false;
    loadReported_ = false;
    awaitingStart_ = true;
    requested_ = true;
    // The replaced load's time-out ends here. Until the engine starts this
    // one (the cookie hand-over first), a wider bound keeps a start that
    // never comes from leaving the view loading for ever.
    const double timeout = request.timeout > 0 ? request.timeout : kDefaultTimeout;
    startTimeout(timeout + unresponsiveLimit());
    const uint64_t serial = ++loadSerial_;
    // The page starts from the client's cookies: one store, as on the phone.
    // Taken on the next turn, as the load starts then: what the caller does
    // to the store right after handing over the request counts.
    auto alive = alive_;
    fnd::MainQueue::async([this, alive, r, serial] {
        if (!*alive) {
            g_object_unref(r);
            return;
        }
        cookies::handOver(pending_, requestCookies_, [this, alive, r, serial] {
            if (*alive && serial == loadSerial_) webkit_web_view_load_request(view_, r);
            g_object_unref(r);
        });
    });
}

void EngineView::loadHTML(const std::string& html, const std::string& baseURL) {
    WebEngine::checkThread();
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), userAgent().c_str());
    pending_ = {};
    pending_.url = baseURL;
    // A cookie hand-over still on its way starts nothing now.
    ++loadSerial_;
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
        // A hand-over that settles after this starts nothing.
        ++loadSerial_;
        failLoad(fnd::Error(fnd::url_error::kDomain, fnd::url_error::kTimedOut, "The request timed out.",
                            {{"NSErrorFailingURLStringKey", url}}));
        webkit_web_view_stop_loading(view_);
    });
}

void EngineView::failLoad(const fnd::Error& error) {
    if (loadReported_) return;
    loadReported_ = true;
    failed_ = error.domain + " " + std::to_string(error.code) + " " + error.description;
    requested_ = false;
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
    requested_ = false;
    ++loadSerial_;
    endLoad();
    webkit_web_view_stop_loading(view_);
}
void EngineView::reload() {
    ++loadSerial_;
    awaitingStart_ = true;
    webkit_web_view_reload(view_);
}
bool EngineView::canGoBack() const { return webkit_web_view_can_go_back(view_); }
bool EngineView::canGoForward() const { return webkit_web_view_can_go_forward(view_); }
void EngineView::goBack() {
    if (!canGoBack()) return;
    ++loadSerial_;
    awaitingStart_ = true;
    webkit_web_view_go_back(view_);
}

void EngineView::goForward() {
    if (!canGoForward()) return;
    ++loadSerial_;
    awaitingStart_ = true;
    webkit_web_view_go_forward(view_);
}
bool EngineView::isLoading() const { return requested_ || webkit_web_view_is_loading(view_); }
double EngineView::progress() const { return webkit_web_view_get_estimated_load_progress(view_); }

std::string EngineView::title() const {
    const char* t = webkit_web_view_get_title(view_);
    return t ? t : "";
}

std::string EngineView::loadState() const {
    return "asked " + pending_.url + (requested_ ? ", requested" : "") + (awaitingStart_ ? ", not started" : "") +
           (webkit_web_view_is_loading(view_) ? ", engine loading " : ", engine at ") + url() + ", load " +
           std::to_string(loadSerial_) + ", document " + std::to_string(documents_) +
           ", calls to the engine's network side on their way " + std::to_string(cookies::changesInFlight()) +
           (ended_.empty() ? "" : ", its process ended: " + ended_) +
           (failed_.empty() ? "" : ", failed: " + failed_);
}

std::string EngineView::url() const {
    const char* u = webkit_web_view_get_uri(view_);
    return u ? u : "";
}

} // namespace web
