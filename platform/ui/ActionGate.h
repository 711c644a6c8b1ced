#pragma once

#include <functional>
#include <memory>

namespace ui {

// One hook around every tap action: a control's touch-up-inside actions, a
// bar item's action and a finished tap gesture run through it, so the app can
// hold back a tap (one request per tap). Without a gate the actions just run.
using ActionGate = std::function<void(const std::shared_ptr<void>& sender, const std::function<void()>& run)>;

void setActionGate(ActionGate gate);
void runThroughActionGate(const std::shared_ptr<void>& sender, const std::function<void()>& run);

} // namespace ui
