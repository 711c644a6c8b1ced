#pragma once

#include <functional>
#include <memory>

namespace fnd {
class Timer;
}
namespace ui {
class View;
}

// A load's progress bar fading out on the clock, its alpha stepped frame by
// frame so the fade is seen (an alpha animation shows only its end state).
// Stopped by the next load, and with its owner.
class QVMProgressFade {
public:
    QVMProgressFade() = default;
    QVMProgressFade(const QVMProgressFade&) = delete;
    QVMProgressFade& operator=(const QVMProgressFade&) = delete;
    ~QVMProgressFade();

    // From its alpha now to 0 over `seconds` after `delay`; then `done`.
    void start(const std::shared_ptr<ui::View>& bar, double delay, double seconds, std::function<void()> done = {});
    void stop();
    bool running() const { return frames_ != nullptr; }

private:
    std::shared_ptr<fnd::Timer> frames_;
    std::shared_ptr<fnd::Timer> end_;
};
