/*
 * Runs scripts in a page and takes pictures of its visible region, each as an asynchronous engine
 * call. Each reply callback owns a heap record holding the completion, the view and the view's
 * shared `alive` flag. The flag lets a reply that comes after the view is gone leave the view
 * alone; otherwise every reply marks the page as answering again. evaluateNow makes evaluate
 * blocking by running engine events until its completion has run or the time is up. snapshot
 * builds on snapshotSurface to write a PNG.
 */
#include "platform/web/EngineView.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <webkit2/webkit2.h>

#include "platform/web/WebEngine.h"

// Scripts and snapshots of a page.
namespace web {

void EngineView::evaluate(const std::string& script, Evaluation completion, const char* world) {
    WebEngine::checkThread();
    struct Call {
        Evaluation completion;
        EngineView* view;
        std::shared_ptr<bool> alive;
    };
    // `alive_` is copied as a shared_ptr, so the reply can still read the flag after the view
    // itself has been destroyed.
    auto* call = new Call{std::move(completion), this, alive_};
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), static_cast<gssize>(script.size()), world, nullptr, cancellable_,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            // The reply takes the Call into a unique_ptr, so the record is freed on whichever path
            // the callback leaves by. GIO calls it for cancellations too.
            std::unique_ptr<Call> call(static_cast<Call*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), async, &error);
            // Any answer, a late one too, shows the page answers again.
            if (*call->alive) call->view->noteAnswered();
            Result result;
            if (error) {
                // On an error only `exception` is filled; `json` and `text` stay empty.
                result.exception = error->message ? error->message : "";
                g_error_free(error);
                // Every question gets its answer while the view lives (a
                // cancellation by the engine included): a finish waits on one.
                if (*call->alive && call->completion) call->completion(result);
                return;
            }
            // An undefined result leaves both `json` and `text` empty. A null one fills only
            // `json`.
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
            // The value from `_finish` belongs to the caller, so it is released once both forms
            // have been read from it.
            if (value) g_object_unref(value);
            if (call->completion) call->completion(result);
        },
        call);
}

// With an empty path this only reports whether the engine gave a picture. The completion gets
// false when there is no surface or writing the PNG fails.
void EngineView::snapshot(const std::string& path, std::function<void(bool)> completion) {
    snapshotSurface([path, completion = std::move(completion)](cairo_surface_t* surface) {
        bool ok = surface != nullptr;
        if (surface && !path.empty()) ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        // The surface came to this lambda from snapshotSurface and ends here, written or not.
        if (surface) cairo_surface_destroy(surface);
        if (completion) completion(ok);
    });
}

// The completion takes ownership of the surface, or gets nullptr on an error. A caller's
// `cancellable` replaces the view's own for this one request.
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
            // Once the view is gone the completion never runs, and the result is released here
            // instead.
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

// Asks nothing while answering() is false, and returns at once with an exception text.
EngineView::Result EngineView::evaluateNow(const std::string& script, double timeout, const char* world) {
    struct State {
        bool done = false;
        Result result;
    };
    if (!answering()) {
        Result result;
        result.exception = "the page does not answer";
        return result;
    }
    // The state is shared with the completion, so an answer that comes after this returns still
    // writes into live memory.
    auto state = std::make_shared<State>();
    evaluate(
        script,
        [state](const Result& result) {
            state->done = true;
            state->result = result;
        },
        world);
    // A negative timeout means the view's default, answerSeconds().
    WebEngine::runEvents([&] { return state->done; }, timeout < 0 ? answerSeconds() : timeout);
    if (!state->done) {
        state->result.exception = "no answer";
        // A later answer runs noteAnswered in evaluate's reply and undoes this mark.
        noteUnanswered();
    }
    return state->result;
}

} // namespace web
