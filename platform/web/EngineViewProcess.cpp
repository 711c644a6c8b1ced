#include "platform/web/EngineView.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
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
    if (now) {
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
