#pragma once

#include <memory>
#include <vector>

struct _GtkWidget;

namespace ui {
class View;
}

namespace app {

// The engine's own page widgets laid over the window where their screens
// show them: a page on the engine scrolls, takes clicks and typing natively.
// A widget follows its page's place on the screen at every frame, leaves
// when its screen is covered (a push, a presented screen, an alert) or gone,
// and goes back to the engine's off-screen window then.
class NativePages {
public:
    // `fixed` (a GtkFixed holding the screen's drawing) takes the widgets.
    NativePages(_GtkWidget* fixed, int scale);
    ~NativePages();
    NativePages(const NativePages&) = delete;
    NativePages& operator=(const NativePages&) = delete;

    void update();
    // How many pages are on the window now.
    size_t shown() const;

private:
    struct Placed;
    void giveBack(Placed& placed);

    _GtkWidget* fixed_;
    int scale_;
    std::vector<std::unique_ptr<Placed>> placed_;
};

} // namespace app
