#include "platform/testing/PageSettle.h"

#include <chrono>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/EngineViewScreen.h"
#include "platform/web/WebEngine.h"

namespace harness {

bool settleShownPages(double cap) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(cap);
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
            if (!busy || Clock::now() >= deadline) break;
            acted = true;
            // Work the page hands to the app (bridge calls) runs meanwhile;
            // timers wait for the app's clock.
            fnd::RunLoop::main().runUntilIdle();
            // One turn of the engine's events, 20 ms at the most.
            bool turned = false;
            web::WebEngine::runEvents([&] { return std::exchange(turned, true); }, 0.02);
            e = page->engine();
            if (!waitable(e)) e = nullptr;
        }
        if (!e || !e->answering()) continue;
        if (page->refreshIfChanged(activity.changes)) acted = true;
    }
    return acted;
}

} // namespace harness
