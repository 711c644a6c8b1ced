#pragma once

#include <chrono>
#include <optional>

namespace harness {

// While it lives, every wait for a page's answer (the driver's reads of
// shown pages, the app's synchronous calls into them) lasts up to
// `deadline` in real time rather than the app's own few seconds: a page
// slow to answer on a busy machine is late, not gone. Nested ones keep the
// earlier deadline.
class PageDeadline {
public:
    explicit PageDeadline(std::chrono::steady_clock::time_point deadline);
    ~PageDeadline();
    PageDeadline(const PageDeadline&) = delete;
    PageDeadline& operator=(const PageDeadline&) = delete;

private:
    std::optional<std::chrono::steady_clock::time_point> before_;
};

// The driver's wait for the shown engine pages (commands of a script or the
// terminal, and tests): waits in real time, `cap` seconds at most over all
// pages, until no shown page loads, has a request of its own in flight, a
// finger's action not run yet or a call of the app's not answered yet; then
// fetches what changed of each, its reads bounded by the same cap. The app's
// clock does not move. True when a page was waited for or fetched (the app
// may have work from it). It runs the engine's events in a nested loop, so
// it belongs to the driver alone: the app itself asks its pages without
// waiting (EnginePageView::updateShown).
bool settleShownPages(double cap = 10);
// Fetches what changed of each shown page that answers, as it shows now
// (loading or not), its reads bounded by `cap`: what a picture of the screen
// taken now draws. The driver's too.
bool fetchShownPages(double cap = 10);

} // namespace harness
