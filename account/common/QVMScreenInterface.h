#pragma once

#include <memory>
#include <vector>

#include "platform/ui/InterfaceFile.h"
#include "platform/ui/View.h"

// Screens whose view comes from their interface file: the file's builder
// makes the views with the screen as owner (filling its outlets through
// Screen::buildInterface()), and the screen takes the last top-level view.
namespace account {

template <class Screen>
bool registerScreenInterface(const char* name) {
    ui::InterfaceFile::registerBuilder(name, [](const std::shared_ptr<void>& owner) {
        auto screen = std::static_pointer_cast<Screen>(owner);
        return screen ? screen->buildInterface() : std::vector<ui::ViewPtr>{};
    });
    return true;
}

template <class Screen>
ui::ViewPtr loadScreenInterface(const std::shared_ptr<Screen>& screen, const char* name) {
    auto views = ui::InterfaceFile::load(name, std::static_pointer_cast<void>(screen));
    return views.empty() ? ui::View::create() : views.back();
}

} // namespace account
