#pragma once

namespace harness {

// The driver's wait for the shown engine pages (commands of a script or the
// terminal, and tests): waits in real time, `cap` seconds at most over all
// pages, until no shown page loads, has a request of its own in flight, a
// finger's action not run yet or a call of the app's not answered yet; then fetches what changed of each. The app's
// clock does not move. True when a page was waited for or fetched (the app
// may have work from it). It runs the engine's events in a nested loop, so
// it belongs to the driver alone: the app itself asks its pages without
// waiting (EnginePageView::updateShown).
bool settleShownPages(double cap = 10);

} // namespace harness
