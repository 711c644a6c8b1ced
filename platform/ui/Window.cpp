#include "platform/ui/Window.h"

#include "platform/foundation/Registry.h"
#include "platform/graphics/Screen.h"

namespace ui {

namespace {
struct KeyWindowSlot {
    std::weak_ptr<Window> window;
};
} // namespace

std::shared_ptr<Window> Window::create() { return create(gfx::Screen::main()->bounds()); }

std::shared_ptr<Window> Window::create(const Rect& frame) { return std::make_shared<Window>(frame); }

void Window::makeKeyAndVisible() {
    setHidden(false);
    fnd::shared<KeyWindowSlot>()->window = std::static_pointer_cast<Window>(self());
}

bool Window::isKeyWindow() const { return fnd::shared<KeyWindowSlot>()->window.lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return fnd::shared<KeyWindowSlot>()->window.lock(); }

} // namespace ui
