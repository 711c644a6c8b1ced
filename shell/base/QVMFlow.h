#pragma once

#include <memory>
#include <string>

namespace ui {
class NavigationController;
}

// The flow a screen runs in: its navigation controller (and the presented
// stack it heads), held weakly. A success step that shows its message, pops
// or closes the flow acts on the flow rather than on the screen that sent the
// request, so it still runs when that screen has left before the answer.
class QVMFlow {
public:
    QVMFlow() = default;
    explicit QVMFlow(const std::shared_ptr<ui::NavigationController>& nav) : nav_(nav) {}

    std::shared_ptr<ui::NavigationController> navigationController() const { return nav_.lock(); }
    // A transient message over the flow's view; nothing once the flow is gone.
    void showHudWithText(const std::string& text) const;
    // Closes the presented flow with everything it shows.
    void dismiss(bool animated) const;

private:
    std::weak_ptr<ui::NavigationController> nav_;
};
