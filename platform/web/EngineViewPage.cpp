/*
 * Connects the engine view's page signals (policy decisions, load events, script dialogs and
 * script messages) to the client's callbacks, and applies preferences, message handlers and user
 * scripts to the engine. Each decision or dialog is wrapped in a shared pending object that the
 * client's answer function holds. The client may therefore answer later, and one it never answers
 * is settled when the last copy of that function is dropped. The view's shared `alive_` flag keeps
 * late answers and queued work from touching a view that is gone. Policy and load events come in
 * through `decideForPage` and `pageLoadEvent`, while only the script-dialog signal is connected
 * here.
 */
#include "platform/web/EngineView.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/web/EngineCookies.h"
#include "platform/web/EngineSupport.h"

// The WebKit-like view's hooks and page set-up.
namespace web {

namespace {

// Both `url` and `finalURL` start as the response's URI, or empty when it has none. The
// Content-Type header sets the MIME type first, and the response's own MIME type fills it only
// when the header left it empty.
net::HTTPResponse responseFrom(WebKitURIResponse* response) {
    net::HTTPResponse out;
    out.url = out.finalURL = webkit_uri_response_get_uri(response) ? webkit_uri_response_get_uri(response) : "";
    out.statusCode = webkit_uri_response_get_status_code(response);
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    out.headers = engine::headersFrom(headers);
    if (const char* type = headers ? soup_message_headers_get_one(headers, "Content-Type") : nullptr)
        out.setContentType(type);
    if (out.mimeType.empty() && webkit_uri_response_get_mime_type(response))
        out.mimeType = webkit_uri_response_get_mime_type(response);
    return out;
}

// A policy decision the client answers later; unanswered, it is ignored.
struct PendingDecision {
    WebKitPolicyDecision* decision;
    bool answered = false;
    // Holds its own reference so the decision outlives the signal handler that returned TRUE for
    // it.
    explicit PendingDecision(WebKitPolicyDecision* d) : decision(WEBKIT_POLICY_DECISION(g_object_ref(d))) {}
    ~PendingDecision() {
        if (!answered) webkit_policy_decision_ignore(decision);
        g_object_unref(decision);
    }
    void answer(bool allow) {
        // Only the first call counts, whether it comes from the client or from the destructor.
        if (std::exchange(answered, true)) return;
        if (allow)
            webkit_policy_decision_use(decision);
        else
            webkit_policy_decision_ignore(decision);
    }
    // Every copy of the returned function shares one object. If the client drops them all without
    // calling one, the destructor ignores the decision.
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
        // An unanswered dialog closes here with a default answer (confirmed false, no text). After
        // a real answer, this call does nothing.
        answer({});
        webkit_script_dialog_unref(dialog);
    }
    void answer(const EngineView::Client::DialogAnswer& a) {
        if (std::exchange(answered, true)) return;
        const auto type = webkit_script_dialog_get_dialog_type(dialog);
        if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, a.confirmed);
        if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && a.text) webkit_script_dialog_prompt_set_text(dialog, a.text->c_str());
        // The queued close holds its own reference, so the dialog stays valid even after this
        // object is destroyed. The close is skipped once the view's flag reads false.
        fnd::MainQueue::async([d = webkit_script_dialog_ref(dialog), alive = alive] {
            if (*alive) webkit_script_dialog_close(d);
            webkit_script_dialog_unref(d);
        });
    }
    // Made here: a lambda of the hooks may not hold this file's own types.
    static std::function<void(const EngineView::Client::DialogAnswer&)> answerFor(
        std::shared_ptr<PendingDialog> pending) {
        return [pending = std::move(pending)](const EngineView::Client::DialogAnswer& a) { pending->answer(a); };
    }
};

// A message handler's connection: the view may be gone when the signal comes.
struct MessageHook {
    // Each handler gets its own hook, which the signal's destroy notify frees when it is
    // disconnected.
    EngineView* view;
    std::shared_ptr<bool> alive;
    std::string name;
};

} // namespace

// Each hook passes on when the client left it unset; `self` is the view,
// disconnected before it goes.
struct EngineView::PageHooks {
    static void connect(EngineView* self) {
        g_signal_connect(self->view_, "script-dialog", G_CALLBACK(scriptDialog), self);
    }

    // FALSE leaves the decision to the engine's default. TRUE hands it to the client through an
    // answer function.
    static gboolean decideLaterPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            if (!self->client_.decideResponse) return FALSE;
            auto* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            net::HTTPResponse response = responseFrom(webkit_response_policy_decision_get_response(r));
            // Only `url` is replaced, so `finalURL` keeps the response's URI; the two differ when
            // the request was redirected.
            if (WebKitURIRequest* request = webkit_response_policy_decision_get_request(r))
                response.url = webkit_uri_request_get_uri(request);
            self->client_.decideResponse(response, webkit_response_policy_decision_is_main_frame_main_resource(r),
                                         PendingDecision::answerFor(decision));
            return TRUE;
        }
        if (!self->client_.decideLater) return FALSE;
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        net::HTTPRequest request = engine::requestFrom(webkit_navigation_action_get_request(action));
        const NavigationType kind = engine::navigationType(webkit_navigation_action_get_navigation_type(action));
        // A refused load of the view's own request never starts: the view
        // stops counting as loading.
        auto answer = [self, alive = self->alive_, url = request.url,
                       inner = PendingDecision::answerFor(decision)](bool allow) {
            // `requested_` is cleared only for a refusal, while the view lives, and when the
            // refused URL equals `pending_.url`.
            if (!allow && *alive && url == self->pending_.url) self->requested_ = false;
            inner(allow);
        };
        // When `requestCookiesLeave` is true for a redirect, the client is asked only from
        // `dropRequestCookies`'s completion, and only if the view still lives then.
        if (webkit_navigation_action_is_redirect(action) && cookies::requestCookiesLeave(self->requestCookies_, request.url)) {
            // The redirected request waits for this answer: the cookies go first.
            auto alive = self->alive_;
            cookies::dropRequestCookies(self->requestCookies_, [self, alive, request, kind, answer] {
                if (*alive) self->client_.decideLater(request, kind, answer);
            });
            return TRUE;
        }
        self->client_.decideLater(request, kind, answer);
        return TRUE;
    }

    static void loadEvent(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // A committed load drops the request cookies without waiting on anything.
        if (event == WEBKIT_LOAD_COMMITTED) cookies::dropRequestCookies(self->requestCookies_);
        // Redirects seen while `awaitingStart_` is set are not passed to the client.
        if (event == WEBKIT_LOAD_REDIRECTED && !self->awaitingStart_ && self->client_.didRedirect)
            self->client_.didRedirect();
    }

    static gboolean scriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
        auto* self = static_cast<EngineView*>(data);
        // Without a client hook, FALSE lets the engine handle the dialog itself.
        if (!self->client_.scriptDialog) return FALSE;
        Client::Dialog d;
        switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT: d.kind = Client::Dialog::Kind::Alert; break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: d.kind = Client::Dialog::Kind::Confirm; break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            d.kind = Client::Dialog::Kind::Prompt;
            if (const char* text = webkit_script_dialog_prompt_get_default_text(dialog)) d.defaultText = text;
            break;
        // Any other dialog type is answered at once as confirmed. The temporary pending object
        // dies right after, and its close still runs in a later turn.
        default:
            // Leaving a page never asks.
            std::make_shared<PendingDialog>(dialog, self->alive_)->answer({true, std::nullopt});
            return TRUE;
        }
        if (const char* message = webkit_script_dialog_get_message(dialog)) d.message = message;
        self->client_.scriptDialog(d, PendingDialog::answerFor(std::make_shared<PendingDialog>(dialog, self->alive_)));
        return TRUE;
    }

    static void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        auto* hook = static_cast<MessageHook*>(data);
        // The hook may outlive the view, so `alive` is checked before `view` is touched.
        if (!*hook->alive || !hook->view->client_.scriptMessage) return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        // An undefined value, or a failed conversion, reaches the client as the text "null".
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

void EngineView::connectPageHooks() { PageHooks::connect(this); }

bool EngineView::decideForPage(void* decision, int type) {
    // Same contract as the signal handler: true means the client now owns the decision.
    return PageHooks::decideLaterPolicy(view_, static_cast<WebKitPolicyDecision*>(decision),
                                        static_cast<WebKitPolicyDecisionType>(type), this);
}

void EngineView::pageLoadEvent(int event) { PageHooks::loadEvent(view_, static_cast<WebKitLoadEvent>(event), this); }

void EngineView::setPreferences(const Preferences& preferences) {
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_minimum_font_size(settings, static_cast<guint32>(preferences.minimumFontSize));
    // Scripts the client evaluates still run with the page's own off.
    webkit_settings_set_enable_javascript(settings, TRUE);
    // Only this flag follows the client's preference for the page's own scripts.
    webkit_settings_set_enable_javascript_markup(settings, preferences.javaScriptEnabled);
    webkit_settings_set_javascript_can_open_windows_automatically(settings,
                                                                  preferences.javaScriptCanOpenWindowsAutomatically);
}

bool EngineView::addMessageHandler(const std::string& name) {
    // An empty or already registered name returns false without touching the engine.
    if (name.empty() || messageHandlers_.count(name)) return false;
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    // Connected before the name exists, so no message goes unheard.
    const gulong id = g_signal_connect_data(
        content, ("script-message-received::" + name).c_str(), G_CALLBACK(PageHooks::scriptMessage),
        new MessageHook{this, alive_, name}, [](gpointer p, GClosure*) { delete static_cast<MessageHook*>(p); },
        GConnectFlags(0));
    // On failure, disconnecting the handler also runs its destroy notify, which frees the hook.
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
    // Unknown names return above; a known one is unregistered before its handler is disconnected.
    webkit_user_content_manager_unregister_script_message_handler(content, name.c_str());
    g_signal_handler_disconnect(content, it->second);
    messageHandlers_.erase(it);
}

void EngineView::setUserScripts(const std::vector<UserScript>& scripts) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
    // Every script in the manager is removed, including ones added by other code, and then the
    // list is rebuilt in the given order.
    webkit_user_content_manager_remove_all_scripts(content);
    for (const auto& s : scripts) {
        WebKitUserScript* script = webkit_user_script_new(
            s.source.c_str(), s.mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            s.atDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
            nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        // The manager keeps its own reference, so the local one is released.
        webkit_user_script_unref(script);
    }
}

} // namespace web
