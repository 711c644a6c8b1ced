#include "platform/testing/PageSettle.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/EngineViewScreen.h"
#include "platform/web/WebEngine.h"

namespace harness {

PageDeadline::PageDeadline(std::chrono::steady_clock::time_point deadline) {
    before_ = web::EngineView::setAnswerDeadline(deadline);
    if (before_ && *before_ < deadline) web::EngineView::setAnswerDeadline(before_);
}

PageDeadline::~PageDeadline() { web::EngineView::setAnswerDeadline(before_); }

namespace {

bool settleOrFetch(double cap, bool waitForWork) {
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cap));
    // A page that answers slowly is waited for, up to the cap and no further;
    // the cap's last part (a second at most) is kept for fetching what changed.
    PageDeadline bound(deadline);
    const auto busyEnd = deadline - std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::min(1.0, cap / 2)));
    bool acted = false;
    for (const auto& page : web::EnginePageView::shownViews()) {
        web::EngineView* e = page->engine();
        // A page that does not answer is drawn as it was; it is not waited for,
        // unless it is loading: a page process that starts slowly on a busy
        // machine is late to answer, not hung (the hang limit ends one that is).
        auto waitable = [](web::EngineView* v) { return v && (v->answering() || v->isLoading()); };
        if (!waitable(e)) continue;
        web::screen::watch(*e);
        page->syncSize();
        web::screen::Activity activity;
        while (e) {
            if (e->answering()) {
                activity = web::screen::activity(*e);
            } else {
                activity = web::screen::Activity();
                activity.loading = true;
            }
            // A finger's action the page has not run yet counts as its work,
            // and so does a call of the app's into the page not answered yet.
            const bool busy =
                activity.loading || activity.pending > 0 || page->fingersPending() || e->callsInFlight() > 0;
            if (!busy || !waitForWork) break;
            // Waited for, even when the cap leaves no time to wait more.
            acted = true;
            if (Clock::now() >= busyEnd) break;
            // Work the page hands to the app (bridge calls) runs meanwhile;
            // timers wait for the app's clock.
            fnd::RunLoop::main().runUntilIdle();
            e = page->engine();
            if (!waitable(e)) {
                e = nullptr;
                break;
            }
            // The app's turn also runs the engine's events: a page whose work
            // ended there (its load finished) is looked at again at once.
            const bool working =
                web::screen::loadingOrFetching(*e) || page->fingersPending() || e->callsInFlight() > 0;
            if (working || !e->answering()) {
                // One turn of the engine's events, 20 ms at the most.
                bool turned = false;
                web::WebEngine::runEvents([&] { return std::exchange(turned, true); }, 0.02);
                e = page->engine();
                if (!waitable(e)) e = nullptr;
            }
        }
        if (!e || !e->answering()) continue;
        if (page->refreshIfChanged(activity.changes)) acted = true;
    }
    return acted;
}

} // namespace

bool settleShownPages(double cap) { return settleOrFetch(cap, true); }

bool fetchShownPages(double cap) { return settleOrFetch(cap, false); }

} // namespace harness
