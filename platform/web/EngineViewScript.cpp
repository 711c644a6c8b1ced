#include "platform/web/EngineView.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/web/WebEngine.h"

// Scripts, messages and snapshots of a page, and what happens when its
// process stops answering or ends.
namespace web {

namespace {

constexpr double kDefaultUnresponsiveLimit = 20;

EngineView::Deadline answerDeadline;

} // namespace

void EngineView::evaluate(const std::string& script, Evaluation completion) {
    WebEngine::checkThread();
    struct Call {
        Evaluation completion;
        EngineView* view;
        std::shared_ptr<bool> alive;
    };
    auto* call = new Call{std::move(completion), this, alive_};
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
            // Any answer, a late one too, shows the page answers again.
            if (*call->alive) call->view->noteAnswered();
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

void EngineView::callBack(uint64_t id, const std::string& args, CallBackCompletion completion) {
    WebEngine::checkThread();
    auto alive = alive_;
    // A page that does not answer (its process stopped) is not asked.
    if (!answering()) {
        fnd::MainQueue::async([alive, completion = std::move(completion)] {
            Result result;
            result.exception = "the page does not answer";
            if (*alive && completion) completion(result);
        });
        return;
    }
    struct Call {
        CallBackCompletion completion;
        EngineView* view;
        std::shared_ptr<bool> alive;
        std::shared_ptr<int> inFlight;
        ~Call() { --*inFlight; }
    };
    ++*callsInFlight_;
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert_value(&arguments, "id", g_variant_new_double(static_cast<double>(id)));
    g_variant_dict_insert_value(&arguments, "args", g_variant_new_string(args.c_str()));
    // The page's answer, or what it threw, comes back as JSON text: any
    // failure the engine reports is then the page's process going away (a
    // call cut off by its end may come back as a script error too).
    static constexpr const char* kBody =
        "let answer;"
        " try { answer = {json: JSON.stringify(await __harvestCallBack(id, JSON.parse(args)))}; }"
        " catch (e) { answer = {thrown: String(e)}; }"
        " return JSON.stringify(answer);";
    webkit_web_view_call_async_javascript_function(
        view_, kBody, -1, g_variant_dict_end(&arguments), nullptr, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), async, &error);
            if (!*call->alive || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
                if (error) g_error_free(error);
                if (value) g_object_unref(value);
                return;
            }
            call->view->noteAnswered();
            std::optional<Result> result;
            if (!error && value && jsc_value_is_string(value)) {
                char* text = jsc_value_to_string(value);
                const auto answer = nlohmann::json::parse(text ? text : "", nullptr, false);
                g_free(text);
                result = Result();
                if (answer.contains("thrown") && answer["thrown"].is_string())
                    result->exception = answer["thrown"].get<std::string>();
                else if (answer.contains("json") && answer["json"].is_string())
                    result->json = answer["json"].get<std::string>();
            }
            if (error) g_error_free(error);
            if (value) g_object_unref(value);
            if (call->completion) call->completion(result);
        },
        new Call{std::move(completion), this, alive, callsInFlight_});
}

void EngineView::snapshot(const std::string& path, std::function<void(bool)> completion) {
    snapshotSurface([path, completion = std::move(completion)](cairo_surface_t* surface) {
        bool ok = surface != nullptr;
        if (surface && !path.empty()) ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        if (surface) cairo_surface_destroy(surface);
        if (completion) completion(ok);
    });
}

void EngineView::snapshotSurface(std::function<void(cairo_surface_t*)> completion, GCancellable* cancellable) {
    WebEngine::checkThread();
    struct Call {
        std::function<void(cairo_surface_t*)> completion;
        EngineView* view;
        std::shared_ptr<bool> alive;
    };
    webkit_web_view_get_snapshot(
        view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable ? cancellable : cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), async, &error);
            if (!*call->alive) {
                if (error) g_error_free(error);
                if (surface) cairo_surface_destroy(surface);
                return;
            }
            // A cancellation is the caller's, not the page's answer.
            if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) call->view->noteAnswered();
            if (error) {
                g_error_free(error);
                if (call->completion) call->completion(nullptr);
                return;
            }
            if (call->completion) call->completion(surface);
            else if (surface) cairo_surface_destroy(surface);
        },
        new Call{std::move(completion), this, alive_});
}

EngineView::Result EngineView::evaluateNow(const std::string& script, double timeout) {
    struct State {
        bool done = false;
        Result result;
    };
    if (!answering()) {
        Result result;
        result.exception = "the page does not answer";
        return result;
    }
    auto state = std::make_shared<State>();
    evaluate(script, [state](const Result& result) {
        state->done = true;
        state->result = result;
    });
    WebEngine::runEvents([&] { return state->done; }, timeout < 0 ? answerSeconds() : timeout);
    if (!state->done) {
        state->result.exception = "no answer";
        noteUnanswered();
    }
    return state->result;
}

bool EngineView::answering() const { return !unanswered_ && webkit_web_view_get_is_web_process_responsive(view_); }

double EngineView::unresponsiveLimit() {
    const double seconds = fnd::Settings::shared()->number("web.unresponsiveSeconds", kDefaultUnresponsiveLimit);
    return seconds > 0 ? seconds : kDefaultUnresponsiveLimit;
}

double EngineView::answerSeconds() {
    if (answerDeadline) {
        const auto left = std::chrono::duration<double>(*answerDeadline - std::chrono::steady_clock::now()).count();
        return std::max(0.0, left);
    }
    return kAnswerSeconds;
}

EngineView::Deadline EngineView::setAnswerDeadline(Deadline deadline) { return std::exchange(answerDeadline, deadline); }

void EngineView::noteUnanswered() {
    unanswered_ = true;
    checkResponsive();
}

void EngineView::noteAnswered() {
    unanswered_ = false;
    checkResponsive();
}

void EngineView::checkResponsive() {
    if (answering()) {
        if (hangTimer_) g_source_remove(std::exchange(hangTimer_, 0u));
        return;
    }
    if (hangTimer_) return;
    // Real time: a process that hangs does so whatever the app's clock says.
    struct Hang {
        EngineView* view;
        std::shared_ptr<bool> alive;
    };
    hangTimer_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(unresponsiveLimit() * 1000),
        [](gpointer data) -> gboolean {
            auto* hang = static_cast<Hang*>(data);
            if (!*hang->alive) return G_SOURCE_REMOVE;
            EngineView* self = hang->view;
            self->hangTimer_ = 0;
            if (!self->answering()) {
                fnd::Log::write("[web] the page's process has not answered for " +
                                std::to_string(static_cast<int>(unresponsiveLimit())) + " s: it is ended");
                webkit_web_view_terminate_web_process(self->view_);
            }
            return G_SOURCE_REMOVE;
        },
        new Hang{this, alive_}, [](gpointer data) { delete static_cast<Hang*>(data); });
}

void EngineView::processTerminated() {
    if (hangTimer_) g_source_remove(std::exchange(hangTimer_, 0u));
    unanswered_ = false;
    awaitingStart_ = false;
    requested_ = false;
    // Told out of the engine's signal, as a failure even after a finished load.
    auto alive = alive_;
    const std::string url = this->url().empty() ? pending_.url : this->url();
    fnd::MainQueue::async([this, alive, url] {
        if (!*alive) return;
        loadReported_ = false;
        failLoad(fnd::Error(kWebKitErrorDomain, kWebProcessTerminated, "The page's process ended.",
                            {{"NSErrorFailingURLStringKey", url}}));
        if (client_.stateChanged) client_.stateChanged();
    });
}

} // namespace web
