#include "platform/ui/ActionGate.h"

namespace ui {

namespace {
// Main thread only, like the actions it wraps.
ActionGate& gate() {
    static ActionGate g;
    return g;
}
} // namespace

void setActionGate(ActionGate g) { gate() = std::move(g); }

void runThroughActionGate(const std::shared_ptr<void>& sender, const std::function<void()>& run) {
    if (const auto g = gate()) g(sender, run);
    else run();
}

} // namespace ui
