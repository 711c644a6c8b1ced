#pragma once

#include <functional>
#include <memory>

namespace fnd {
class Timer;
}

namespace ui {

class View;

// As the phone delays touches in what scrolls: what a touch lands on lights
// up only once the touch has stayed kDelay, so a touch that turns into a
// scroll sooner (and is cancelled) never lights it. Cells and controls in a
// scroll view share it.
class PressDelay {
public:
    static constexpr double kDelay = 0.15;

    PressDelay() = default;
    ~PressDelay() { stop(); }
    PressDelay(const PressDelay&) = delete;
    PressDelay& operator=(const PressDelay&) = delete;

    // `light` runs once after kDelay on the app's clock, unless stopped
    // first or `view` has gone or left its superview by then.
    void start(const std::shared_ptr<View>& view, std::function<void(View&)> light);
    // True when it was still waiting.
    bool stop();
    bool isWaiting() const { return timer_ != nullptr; }

    // Whether touches on `view` wait: it lies in a scroll view that scrolls.
    static bool appliesTo(const View& view);

private:
    std::shared_ptr<fnd::Timer> timer_;
};

} // namespace ui
