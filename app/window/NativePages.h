#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Types.h"

struct _GtkWidget;

namespace ui {
class View;
}

namespace app {

// The engine's own page widgets laid over the window where their screens
// show them. A widget follows its page's place on the screen at every frame,
// leaves when its screen is covered (a push, a presented screen, an alert) or
// gone, and goes back to the engine's off-screen window then.
//
// The screen's drawing stays the truth: whatever the platform draws over the
// page (a panel, a dimming, a HUD, an advert, the background cover) is cut
// out of the widget, so the drawing shows there and takes the mouse there.
// A page covered whole, or shown faded, takes no input at all.
//
// On the page the mouse is a finger too: a tap clicks, a drag scrolls what is
// under it with the finger's speed and keeps that speed at the release (no
// text is selected by dragging), a press held kHold seconds is a long press
// (nothing is clicked at its release), the right button opens the window's
// menu, never the engine's.
class NativePages {
public:
    static constexpr double kHold = 0.5;

    // `fixed` (a GtkFixed holding the screen's drawing `drawing`) takes the widgets.
    NativePages(_GtkWidget* fixed, _GtkWidget* drawing, int scale);
    ~NativePages();
    NativePages(const NativePages&) = delete;
    NativePages& operator=(const NativePages&) = delete;

    void update();
    // Before a frame is drawn: a page that something starts to cover (or the
    // background's cover) has its picture taken now, as it shows, so what
    // covers it lies over the page where the finger left it.
    void freshenCovered();
    // The phone's keyboard drawn over the screen there (empty: none), on the
    // screen in points: cut out of every page like what the platform draws.
    void setKeyboard(const ui::Rect& area) { keyboard_ = area; }
    // How many pages are on the window now.
    size_t shown() const;
    // How many of them take input now (not covered whole).
    size_t live() const;

    // What the platform draws over `page` (an engine page view) within its
    // place, on the screen in points; `whole` when nothing of it may show
    // live (covered, faded, or the app in the background).
    static std::vector<ui::Rect> coverOf(const std::shared_ptr<ui::View>& page, bool& whole);

private:
    struct Placed;
    struct Handlers;
    void giveBack(Placed& placed);
    void lay(Placed& placed, const ui::Rect& where);

    _GtkWidget* fixed_;
    _GtkWidget* drawing_;
    int scale_;
    ui::Rect keyboard_;
    std::vector<std::unique_ptr<Placed>> placed_;
};

} // namespace app
