#include "platform/web/EngineView.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <webkit2/webkit2.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/WebEngine.h"

// Whether a page's process answers, and what happens when it stops
// answering or ends.
namespace web {

namespace {

constexpr double kDefaultUnresponsiveLimit = 20;

EngineView::Deadline answerDeadline;

} // namespace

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

EngineView::Moment EngineView::Moment::now() { return {fnd::Clock::shared().now(), std::chrono::steady_clock::now()}; }

void EngineView::noteUnanswered() {
    unanswered_ = true;
    checkResponsive();
}

void EngineView::noteAnswered() {
    unanswered_ = false;
    checkResponsive();
}

void EngineView::checkResponsive() {
    // Whether it answers is the client's state too (a finish does not wait
    // on a page that does not).
    const bool now = answering();
    if (now != std::exchange(wasAnswering_, now) && client_.stateChanged) client_.stateChanged();
    if (now)
        silentSince_.reset();
    else if (!silentSince_)
        silentSince_ = Moment::now();
    checkSilence();
}

void EngineView::askShownPages() {
    std::set<const EngineView*> shown;
    for (const auto& page : EnginePageView::shownViews())
        if (const EngineView* engine = page->engine()) shown.insert(engine);
    for (EngineView* view : WebEngine::shared().views()) view->ask(shown.count(view) > 0);
}

void EngineView::ask(bool shown) {
    // The engine itself only asks a page it sends input to: one left alone
    // would never be found out. A page not yet committed has no process of
    // its own to ask (one that starts slowly is the load's time-out's).
    if (shown && !asked_ && documents_ > 0 && !processGone_) {
        asked_ = Moment::now();
        struct Ask {
            EngineView* view;
            std::shared_ptr<bool> alive;
            uint64_t serial;
        };
        // A message the page's process answers from its main thread, where
        // the page's scripts run; unhandled, it still answers (an error).
        webkit_web_view_send_message_to_page(
            view_, webkit_user_message_new("ask", nullptr), cancellable_,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Ask> ask(static_cast<Ask*>(data));
                GError* error = nullptr;
                if (WebKitUserMessage* reply =
                        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error))
                    g_object_unref(reply);
                if (error) g_error_free(error);
                if (!*ask->alive || ask->serial != ask->view->asks_) return;
                ask->view->asked_.reset();
                ask->view->checkSilence();
            },
            new Ask{this, alive_, ++asks_});
    }
    checkSilence();
}

std::optional<EngineView::Moment> EngineView::silentSince() const {
    if (processGone_) return std::nullopt;
    std::optional<Moment> since = silentSince_;
    if (asked_ && (!since || asked_->app < since->app)) since = asked_;
    return since;
}

void EngineView::checkSilence() {
    const auto since = silentSince();
    if (!since) {
        if (confirmTimer_) g_source_remove(std::exchange(confirmTimer_, 0u));
        return;
    }
    const double limit = unresponsiveLimit();
    if (fnd::Clock::shared().now() - since->app < limit || confirmTimer_) return;
    // The app's clock says it is time; the real one must agree, as a test's
    // virtual clock runs far ahead of the page's process. The end is decided
    // from the engine's own loop, at a low priority: an answer already on
    // its way is taken first, and nothing of the engine's runs inside ours.
    const double left = limit - std::chrono::duration<double>(std::chrono::steady_clock::now() - since->real).count();
    confirmTimer_ = g_timeout_add_full(
        G_PRIORITY_LOW, static_cast<guint>(std::max(0.0, left) * 1000) + 1,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<EngineView*>(data);
            self->confirmTimer_ = 0;
            const auto since = self->silentSince();
            const double limit = unresponsiveLimit();
            if (since && fnd::Clock::shared().now() - since->app >= limit &&
                std::chrono::steady_clock::now() - since->real >= std::chrono::duration<double>(limit))
                self->endProcess(("it has not answered for " + std::to_string(static_cast<int>(limit)) + " s").c_str());
            else
                self->checkSilence();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void EngineView::endProcess(const char* why) {
    if (confirmTimer_) g_source_remove(std::exchange(confirmTimer_, 0u));
    // Once: the engine tells the end later.
    processGone_ = true;
    fnd::Log::write(std::string("[web] the page's process is ended: ") + why);
    // The engine kills it: a stopped process takes no polite end.
    webkit_web_view_terminate_web_process(view_);
}

void EngineView::processTerminated() {
    if (confirmTimer_) g_source_remove(std::exchange(confirmTimer_, 0u));
    unanswered_ = false;
    silentSince_.reset();
    asked_.reset();
    ++asks_;
    processGone_ = true;
    awaitingStart_ = false;
    requested_ = false;
    // A navigation still waiting for its check goes with the process.
    ++loadSerial_;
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
