#include "app/window/DesktopWindow.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string_view>
#include <typeinfo>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/WebEngine.h"

// Last: the X11 headers define macros that our headers' names would meet.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#include <cairo-xlib.h>

namespace app {

using harness::UIDriver;
using Result = CommandInterpreter::Result;

namespace {

// Room around the window on the desktop before scale 2 is used.
constexpr int kDesktopMargin = 40;
// How long a display may take to draw the window's first frame.
constexpr double kFirstFrameSeconds = 30;

// The text field or text view that has the keyboard.
ui::ViewPtr focusedInput() {
    std::function<ui::ViewPtr(const ui::ViewPtr&)> find = [&](const ui::ViewPtr& v) -> ui::ViewPtr {
        if (v->isHidden()) return nullptr;
        if ((std::dynamic_pointer_cast<ui::TextField>(v) || std::dynamic_pointer_cast<ui::TextView>(v)) &&
            v->isFirstResponder())
            return v;
        for (auto& s : v->subviews())
            if (auto f = find(s)) return f;
        return nullptr;
    };
    auto ws = ui::Window::windows();
    for (auto it = ws.rbegin(); it != ws.rend(); ++it)
        if (auto f = find(*it)) return f;
    return nullptr;
}

// Where a view shows on the screen, in points.
ui::Rect onScreen(const ui::ViewPtr& v) {
    auto w = v->window();
    auto r = w ? v->convertRectToView(v->bounds(), w) : v->frame();
    if (w) r.origin = {r.origin.x + w->frame().x(), r.origin.y + w->frame().y()};
    return r;
}

// A visible text containing `text`, a picture of that name, or a view of
// that class.
bool textShown(const std::string& text) {
    auto named = [&](const gfx::ImagePtr& image) { return image && image->name() == text; };
    for (auto& v : UIDriver::visibleViews()) {
        const ui::View& view = *v;
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status);
        const bool ofClass = status == 0 && name && std::string_view(name).ends_with(text) &&
                             (std::strlen(name) == text.size() || name[std::strlen(name) - text.size() - 1] == ':');
        std::free(name);
        if (ofClass) return true;
        for (auto& t : UIDriver::textsOf(v))
            if (t.find(text) != std::string::npos) return true;
        if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(v); iv && named(iv->currentImage())) return true;
        if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && (named(b->currentImage()) || named(b->currentBackgroundImage())))
            return true;
    }
    return false;
}

std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string fmt(double v) {
    std::ostringstream os;
    os << std::round(v * 10) / 10;
    return os.str();
}

} // namespace

// The toolkit's signals, forwarded to the window.
struct DesktopWindow::Handlers {
    static gboolean draw(GtkWidget*, cairo_t* cr, gpointer self) {
        auto* w = static_cast<DesktopWindow*>(self);
        if (!w->frame_) w->render(true);
        // The toolkit clips to what was queued (or exposed): only that goes
        // out, copied as it is (every pixel of the frame is opaque).
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, cairo_get_target(w->frame_->native()), 0, 0);
        cairo_paint(cr);
        w->drawn_ = w->frames_;
        return TRUE;
    }
    static gboolean press(GtkWidget* area, GdkEventButton* e, gpointer self) {
        gtk_widget_grab_focus(area);
        if (e->type != GDK_BUTTON_PRESS) return TRUE;  // double clicks are two taps already
        auto* w = static_cast<DesktopWindow*>(self);
        if (e->button == GDK_BUTTON_SECONDARY) w->showMenu(e);
        else w->press(e->x, e->y, static_cast<int>(e->button));
        return TRUE;
    }
    static gboolean release(GtkWidget*, GdkEventButton* e, gpointer self) {
        static_cast<DesktopWindow*>(self)->release(e->x, e->y, static_cast<int>(e->button));
        return TRUE;
    }
    static gboolean motion(GtkWidget*, GdkEventMotion* e, gpointer self) {
        if (e->state & GDK_BUTTON1_MASK) static_cast<DesktopWindow*>(self)->motion(e->x, e->y);
        return TRUE;
    }
    static gboolean scroll(GtkWidget*, GdkEventScroll* e, gpointer self) {
        double dx = 0, dy = 0;
        switch (e->direction) {
        case GDK_SCROLL_UP: dy = -1; break;
        case GDK_SCROLL_DOWN: dy = 1; break;
        case GDK_SCROLL_LEFT: dx = -1; break;
        case GDK_SCROLL_RIGHT: dx = 1; break;
        case GDK_SCROLL_SMOOTH: gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(e), &dx, &dy); break;
        }
        static_cast<DesktopWindow*>(self)->scroll(e->x, e->y, dx, dy);
        return TRUE;
    }
    static gboolean key(GtkWidget*, GdkEventKey* e, gpointer self) { return static_cast<DesktopWindow*>(self)->key(e); }
    static void commit(GtkIMContext*, const gchar* text, gpointer self) {
        static_cast<DesktopWindow*>(self)->commit(text ? text : "");
    }
    // Another client took the pointer mid-touch: the finger leaves the glass.
    static gboolean grabBroken(GtkWidget*, GdkEvent*, gpointer self) {
        static_cast<DesktopWindow*>(self)->finger_.cancel();
        return FALSE;
    }
    static gboolean configured(GtkWidget*, GdkEventConfigure*, gpointer self) {
        static_cast<DesktopWindow*>(self)->keepSize();
        return FALSE;
    }
    static gboolean closed(GtkWidget*, GdkEvent*, gpointer self) {
        auto* w = static_cast<DesktopWindow*>(self);
        if (w->onClose_) w->onClose_();
        return TRUE;  // the window goes with the session
    }
    static void realized(GtkWidget* area, gpointer self) {
        gtk_im_context_set_client_window(static_cast<DesktopWindow*>(self)->im_, gtk_widget_get_window(area));
        // Every move of the finger counts (a pattern passes nodes between
        // frames): no merging of motion events into one per frame.
        gdk_window_set_event_compression(gtk_widget_get_window(area), FALSE);
    }
    static void menuItem(GtkMenuItem*, gpointer action) { (*static_cast<std::function<void()>*>(action))(); }
    static void dropAction(gpointer action, GClosure*) { delete static_cast<std::function<void()>*>(action); }
};

DesktopWindow::DesktopWindow(CommandInterpreter& interpreter, std::ostream& out, int scale, std::string snapshots,
                             std::string pageBase)
    : interpreter_(interpreter),
      out_(out),
      scale_(scale),
      snapshots_(std::move(snapshots)),
      pageBase_(std::move(pageBase)) {}

DesktopWindow::~DesktopWindow() {
    if (watching_) fnd::RunLoop::main().setAfterWork(nullptr);
    if (ticking_) gtk_widget_remove_tick_callback(area_, ticking_);
    finger_.cancel();
    if (im_) {
        gtk_im_context_set_client_window(im_, nullptr);
        g_signal_handlers_disconnect_by_data(im_, this);
        g_object_unref(im_);
    }
    pages_.reset();
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        g_signal_handlers_disconnect_by_data(area_, this);
        gtk_widget_destroy(window_);
    }
}

bool DesktopWindow::open(std::string& error) {
    // Ready at the display's first drawn frame, which shows the app's first
    // screen: the figure logged covers the app's start.
    auto& clock = fnd::Clock::shared();  // real while a window shows
    const double began = clock.now();
    auto& engine = web::WebEngine::shared();
    if (!engine.start()) {
        error = "no desktop to open a window on: " + engine.error();
        return false;
    }
    const auto size = gfx::Screen::main()->size();
    if (scale_ <= 0) {
        scale_ = 1;
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
        if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
        if (monitor) {
            GdkRectangle area;
            gdk_monitor_get_workarea(monitor, &area);
            if (area.width >= 2 * size.width + kDesktopMargin && area.height >= 2 * size.height + kDesktopMargin)
                scale_ = 2;
        }
    }
    // The phone's screen has the window's pixels: the window shows what a
    // snapshot of the screen shows.
    gfx::Screen::main()->setSize(size, scale_);
    gfx::Screen::main()->setShown(true);
    // The phone shows the app from its first picture on: launched before the
    // window maps, the window's first frame is the app's first screen.
    if (!interpreter_.launched()) {
        const auto started = interpreter_.start();
        if (!started.ok()) {
            error = started.message;
            return false;
        }
    }

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "harvest");
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    // The drawing covers the whole window: no background painted under it
    // at every frame.
    gtk_widget_set_app_paintable(window_, TRUE);
    GdkGeometry fixed{};
    fixed.min_width = fixed.max_width = static_cast<int>(std::lround(size.width * scale_));
    fixed.min_height = fixed.max_height = static_cast<int>(std::lround(size.height * scale_));
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &fixed,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, static_cast<int>(std::lround(size.width * scale_)),
                                static_cast<int>(std::lround(size.height * scale_)));
    gtk_widget_set_can_focus(area_, TRUE);
    gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                     GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK |
                                     GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
    layers_ = gtk_fixed_new();
    gtk_fixed_put(GTK_FIXED(layers_), area_, 0, 0);
    gtk_container_add(GTK_CONTAINER(window_), layers_);
    pages_ = std::make_unique<NativePages>(layers_, area_, scale_);
    im_ = gtk_im_multicontext_new();
    g_signal_connect(im_, "commit", G_CALLBACK(Handlers::commit), this);
    g_signal_connect(area_, "realize", G_CALLBACK(Handlers::realized), this);
    g_signal_connect(area_, "draw", G_CALLBACK(Handlers::draw), this);
    g_signal_connect(area_, "button-press-event", G_CALLBACK(Handlers::press), this);
    g_signal_connect(area_, "button-release-event", G_CALLBACK(Handlers::release), this);
    g_signal_connect(area_, "motion-notify-event", G_CALLBACK(Handlers::motion), this);
    g_signal_connect(area_, "scroll-event", G_CALLBACK(Handlers::scroll), this);
    g_signal_connect(area_, "grab-broken-event", G_CALLBACK(Handlers::grabBroken), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(Handlers::key), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(Handlers::key), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(Handlers::closed), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(Handlers::configured), this);
    // The first frame is drawn before the window maps and is the window's
    // background on the display: from the moment it maps it shows the
    // app's screen, before the toolkit's first paint.
    gtk_widget_realize(window_);
    render(true);
    GdkWindow* gw = gtk_widget_get_window(window_);
    const bool onX = GDK_IS_X11_WINDOW(gw);
    if (onX) {
        cairo_surface_t* frame = cairo_get_target(frame_->native());
        const int width = cairo_image_surface_get_width(frame), height = cairo_image_surface_get_height(frame);
        Display* x = GDK_WINDOW_XDISPLAY(gw);
        const Window xid = GDK_WINDOW_XID(gw);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, xid, &attributes);
        const Pixmap first = XCreatePixmap(x, xid, unsigned(width), unsigned(height), unsigned(attributes.depth));
        cairo_surface_t* onDisplay = cairo_xlib_surface_create(x, first, attributes.visual, width, height);
        cairo_t* cr = cairo_create(onDisplay);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, frame, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(onDisplay);
        // The display keeps the picture while the window uses it.
        XSetWindowBackgroundPixmap(x, xid, first);
        XFreePixmap(x, first);
    }
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(area_);

    // The bound only ends a display that never draws, and the log tells
    // which of the two it was.
    if (fnd::RunLoop::main().runUntil([this] { return drawn_ > 0; }, kFirstFrameSeconds))
        DLOG("window ready by its first frame after %.2f s", clock.now() - began);
    else
        DLOG("window not drawn within %.0f s: going on without its first frame", kFirstFrameSeconds);
    // Drawn: no background again (a later exposure would show the first
    // screen for a moment).
    if (onX) XSetWindowBackgroundPixmap(GDK_WINDOW_XDISPLAY(gw), GDK_WINDOW_XID(gw), None);
    if (!gtk_widget_get_mapped(window_)) {
        error = "the window did not show on the display";
        return false;
    }
    watching_ = true;
    fnd::RunLoop::main().setAfterWork([this](size_t ran) { afterWork(ran); });
    unpark();
    return true;
}

std::string DesktopWindow::describe() const {
    std::ostringstream os;
    os << "window";
    if (window_) {
        GdkWindow* gw = gtk_widget_get_window(window_);
        if (gw && GDK_IS_X11_WINDOW(gw)) os << " 0x" << std::hex << gdk_x11_window_get_xid(gw) << std::dec;
    }
    const char* display = std::getenv("DISPLAY");
    os << " on " << (display ? display : "?") << " scale " << scale_;
    return os.str();
}

void DesktopWindow::keepSize() {
    // A window manager keeps to the size hints; without one a client may
    // resize the window at will, and the screen would be clipped or padded.
    GdkWindow* gw = window_ ? gtk_widget_get_window(window_) : nullptr;
    if (!gw) return;
    const auto size = gfx::Screen::main()->size();
    const int width = static_cast<int>(std::lround(size.width * scale_));
    const int height = static_cast<int>(std::lround(size.height * scale_));
    if (gdk_window_get_width(gw) != width || gdk_window_get_height(gw) != height) gdk_window_resize(gw, width, height);
}

namespace {

// Whole pixels of the canvas around a rectangle in points.
cairo_rectangle_int_t pixelsAround(const ui::Rect& r, int scale, int width, int height) {
    const int x0 = std::clamp(static_cast<int>(std::floor(r.x() * scale)), 0, width);
    const int y0 = std::clamp(static_cast<int>(std::floor(r.y() * scale)), 0, height);
    const int x1 = std::clamp(static_cast<int>(std::ceil(r.maxX() * scale)), 0, width);
    const int y1 = std::clamp(static_cast<int>(std::ceil(r.maxY() * scale)), 0, height);
    return {x0, y0, x1 - x0, y1 - y0};
}

// The box of the pixels of `r` that differ from `before` (the rectangle's
// rows, packed), empty when none do.
cairo_rectangle_int_t changedWithin(const cairo_rectangle_int_t& r, const unsigned char* before,
                                    const unsigned char* data, int stride) {
    const size_t row = size_t(r.width) * 4;
    int top = -1, bottom = -1, left = r.width, right = -1;
    for (int y = 0; y < r.height; ++y) {
        const auto* was = reinterpret_cast<const uint32_t*>(before + size_t(y) * row);
        const auto* now = reinterpret_cast<const uint32_t*>(data + size_t(r.y + y) * size_t(stride)) + r.x;
        if (std::memcmp(was, now, row) == 0) continue;
        if (top < 0) top = y;
        bottom = y;
        int x = 0;
        while (x < r.width && was[x] == now[x]) ++x;
        left = std::min(left, x);
        x = r.width - 1;
        while (x >= 0 && was[x] == now[x]) --x;
        right = std::max(right, x);
    }
    if (top < 0) return {0, 0, 0, 0};
    return {r.x + left, r.y + top, right - left + 1, bottom - top + 1};
}

// Moves the pixels within `box` by -dx, -dy: a pixel shows what lay dx, dy
// pixels further before; what no pixel moves to keeps what it had.
void shiftPixels(unsigned char* data, int stride, const cairo_rectangle_int_t& box, int dx, int dy) {
    const int width = box.width - std::abs(dx), height = box.height - std::abs(dy);
    if (width <= 0 || height <= 0) return;
    const int toX = box.x + std::max(0, -dx), fromX = box.x + std::max(0, dx);
    const int toY = box.y + std::max(0, -dy), fromY = box.y + std::max(0, dy);
    auto row = [&](int y, int x) { return data + size_t(y) * size_t(stride) + size_t(x) * 4; };
    // Rows in the order that never reads a row already written.
    for (int i = 0; i < height; ++i) {
        const int r = dy >= 0 ? i : height - 1 - i;
        std::memmove(row(toY + r, toX), row(fromY + r, fromX), size_t(width) * 4);
    }
}

} // namespace

bool DesktopWindow::render(bool everything) {
    const auto size = gfx::Screen::main()->size();
    auto places = damage_.take();
    const bool awayNow = away();
    const ui::Rect keyboardNow = keyboardArea();
    // The display has shown nothing yet: the first frame goes out whole,
    // even when it is as blank as the fresh canvas.
    const bool first = !frame_;
    if (first) {
        // One canvas for the window's life: frames draw over the last one.
        frame_ = std::make_unique<gfx::Canvas>(size, scale_, true);
        everything = true;
    }
    if (everything || awayNow != drawnAway_) places = {ui::Rect({0, 0}, size)};
    drawnAway_ = awayNow;
    const bool keyboardMoved = keyboardNow != drawnKeyboard_;
    if (keyboardMoved) {
        for (const auto& r : {drawnKeyboard_, keyboardNow})
            if (!r.isEmpty()) places.push_back(r);
        drawnKeyboard_ = keyboardNow;
    }
    if (places.empty()) return false;

    cairo_surface_t* surface = cairo_get_target(frame_->native());
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    // A list or page that scrolled: the pixels drawn move with it, and only
    // what that uncovered is drawn (the keyboard, now or as it was, or the
    // background cover over it would move too: then it is drawn anew).
    std::optional<cairo_rectangle_int_t> moved;
    if (const auto& scroll = damage_.scroll(); scroll && !everything) {
        if (drawnKeyboard_.isEmpty() && !keyboardMoved && !drawnAway_) {
            moved = pixelsAround(scroll->area, scale_, width, height);
            shiftPixels(data, stride, *moved, int(std::lround(scroll->dx * scale_)), int(std::lround(scroll->dy * scale_)));
            cairo_surface_mark_dirty_rectangle(surface, moved->x, moved->y, moved->width, moved->height);
        } else {
            places.push_back(scroll->area);
        }
    }
    std::vector<cairo_rectangle_int_t> boxes;
    size_t bytes = 0;
    for (const auto& p : places) {
        const auto box = pixelsAround(p, scale_, width, height);
        if (box.width <= 0 || box.height <= 0) continue;
        boxes.push_back(box);
        bytes += size_t(box.width) * size_t(box.height) * 4;
    }
    // What the places show now, to send only the pixels that change (the
    // first frame goes out whole: there is nothing to compare it with).
    if (!first) {
        before_.resize(bytes);
        size_t at = 0;
        for (const auto& b : boxes)
            for (int y = 0; y < b.height; ++y, at += size_t(b.width) * 4)
                std::memcpy(before_.data() + at, data + size_t(b.y + y) * size_t(stride) + size_t(b.x) * 4,
                            size_t(b.width) * 4);
    }

    frame_->save();
    frame_->beginPath();
    for (const auto& b : boxes)
        frame_->addRect(ui::Rect(double(b.x) / scale_, double(b.y) / scale_, double(b.width) / scale_,
                                 double(b.height) / scale_));
    frame_->clipToPath();
    frame_->fillRect({{0, 0}, size}, gfx::Color::whiteColor());
    for (auto& w : ui::Window::windows()) {
        if (w->isHidden()) continue;
        frame_->save();
        frame_->translate(w->frame().x(), w->frame().y());
        ui::renderView(w, *frame_);
        frame_->restore();
    }
    if (!drawnKeyboard_.isEmpty()) drawKeyboard(*frame_, drawnKeyboard_);
    if (drawnAway_) {
        // The phone's home screen stands for the app in the background.
        frame_->fillRect({{0, 0}, size}, gfx::Color::withWhite(0.1, 0.85));
        // The line is read on its own band: the dimmed app never shows through it.
        frame_->fillRect({{0, size.height / 2 - 22}, {size.width, 44}}, gfx::Color::withWhite(0.1, 1));
        frame_->drawText("In the background: Ctrl+B brings it back", {{0, size.height / 2 - 12}, {size.width, 24}},
                         gfx::Font::systemFont(15), gfx::Color::whiteColor(), gfx::TextAlignment::Center);
    }
    frame_->restore();
    cairo_surface_flush(surface);

    cairo_region_t* changed = cairo_region_create();
    if (moved) cairo_region_union_rectangle(changed, &*moved);
    if (first) {
        const cairo_rectangle_int_t all{0, 0, width, height};
        cairo_region_union_rectangle(changed, &all);
    } else {
        size_t at = 0;
        for (const auto& b : boxes) {
            const auto box = changedWithin(b, before_.data() + at, data, stride);
            if (box.width > 0) cairo_region_union_rectangle(changed, &box);
            at += size_t(b.width) * size_t(b.height) * 4;
        }
    }
    const bool any = !cairo_region_is_empty(changed);
    if (any) {
        ++frames_;
        gtk_widget_queue_draw_region(area_, changed);
    }
    cairo_region_destroy(changed);
    if (any && onDrawn_) onDrawn_();
    return true;
}

namespace {

// Flings and animated scrolls in the windows' views, moved on to now.
bool stepScrollMotions() {
    // Found first, stepped after: a step's scroll callbacks may change the
    // views being walked.
    std::vector<std::shared_ptr<ui::ScrollView>> moving;
    std::function<void(const ui::ViewPtr&)> find = [&](const ui::ViewPtr& v) {
        if (v->isHidden()) return;
        if (v->isScrollView()) {
            auto sv = std::static_pointer_cast<ui::ScrollView>(v);
            if (sv->isMoving()) moving.push_back(std::move(sv));
        }
        for (auto& s : v->subviews()) find(s);
    };
    for (auto& w : ui::Window::windows()) find(w);
    for (auto& sv : moving) sv->stepMotion();
    return !moving.empty();
}

} // namespace

bool DesktopWindow::frame() {
    if (!window_) return false;
    // The display's frame, after the toolkit handed over the moves of the
    // mouse it holds for it: what moves on its own takes its step now, so
    // each frame shows one step of it and every move that came.
    frameTurn_ = true;
    if (stepScrollMotions()) moved_ = true;
    return tick();
}

bool DesktopWindow::tick(bool look) {
    if (!window_) return false;
    // Views change only in what the loop runs and what the toolkit's events
    // do: when neither did anything since the last look, the screen is as
    // it was, and frames stop until something happens.
    const bool quiet = ran_ == looked_ && !moved_ && !changed_;
    moved_ = false;
    looked_ = ran_;
    // A turning spinner changes on the clock alone: frames go on while one
    // is shown, and look again when its next step is due.
    const double step = damage_.nextStepDate();
    if (quiet && !look && fnd::Clock::shared().now() < step) return std::isfinite(step);
    lookNow();
    return true;
}

bool DesktopWindow::lookNow() {
    // Reading a page runs the engine's events, and with them the app's: a
    // look they start waits for the next frame.
    if (looking_) {
        wake();
        return false;
    }
    looking_ = true;
    pages_->freshenCovered();
    looking_ = false;
    const bool input = std::exchange(changed_, false);
    if (input) focusChanged();
    // Drawing lays out what was pending: a change of focus shows after it.
    if (!render(input) && !input) return false;
    // Something changed (if not in pixels): the focus and pages follow it.
    focusChanged();
    pages_->setKeyboard(drawnKeyboard_);
    pages_->update();
    return true;
}

void DesktopWindow::afterWork(size_t ran) {
    ran_ += ran;
    if (std::exchange(frameTurn_, false) && ran == 1) {
        // The turn ran a frame, and maybe something of the engine's after
        // it in the same round: looked at now, it is no news to the next.
        looked_ = ran_;
        if (lookNow()) unpark();
        return;
    }
    unpark();
}

void DesktopWindow::wake() {
    moved_ = true;
    unpark();
}

void DesktopWindow::unpark() {
    if (ticking_ || !window_) return;
    ticking_ = gtk_widget_add_tick_callback(
        area_,
        +[](GtkWidget*, GdkFrameClock*, gpointer self) {
            auto* w = static_cast<DesktopWindow*>(self);
            if (w->frame()) return gboolean(G_SOURCE_CONTINUE);
            w->ticking_ = 0;
            return gboolean(G_SOURCE_REMOVE);
        },
        this, nullptr);
}

bool DesktopWindow::sync(double seconds) {
    if (!window_) return true;
    tick(true);
    const uint64_t target = frames_;
    const bool shown = fnd::RunLoop::main().runUntil([&] { return drawn_ >= target; }, seconds);
    gdk_display_sync(gdk_display_get_default());
    return shown;
}

void DesktopWindow::press(double x, double y, int button) {
    if (button != GDK_BUTTON_PRIMARY || away()) return;
    // The keyboard's keys take the touch (typing stays on the desktop's keyboard).
    if (drawnKeyboard_.contains({x / scale_, y / scale_})) return;
    finger_.press({x / scale_, y / scale_});
    markChanged();
}

void DesktopWindow::motion(double x, double y) {
    if (!finger_.isDown()) return;
    finger_.move({x / scale_, y / scale_});
    wake();
    // A scroll shows through the views it moves, and a touch that may still
    // become one through the views' state; other touches may change
    // drawings that no view's state tells (a gesture pattern's lines).
    if (!finger_.isScrolling() && !finger_.mayScroll()) markChanged();
}

void DesktopWindow::release(double x, double y, int button) {
    if (button != GDK_BUTTON_PRIMARY || !finger_.isDown()) return;
    // A scroll view that had the finger shows its glide through the views it
    // moves, as the drag did: no whole redraw when the fling starts.
    const bool scrolled = finger_.isScrolling();
    finger_.release({x / scale_, y / scale_});
    wake();
    if (!scrolled) markChanged();
    focusChanged();
}

void DesktopWindow::scroll(double x, double y, double dx, double dy) {
    if (away() || finger_.isDown() || drawnKeyboard_.contains({x / scale_, y / scale_})) return;
    if (Finger::wheel({x / scale_, y / scale_}, {dx, dy})) wake();
}

bool DesktopWindow::key(void* raw) {
    auto* e = static_cast<GdkEventKey*>(raw);
    const bool press = e->type == GDK_KEY_PRESS;
    if (press && (e->state & GDK_CONTROL_MASK)) {
        switch (gdk_keyval_to_lower(e->keyval)) {
        case GDK_KEY_b: toggleBackground(); return true;
        case GDK_KEY_n: pushDialog(); return true;
        case GDK_KEY_k: cameraDialog(); return true;
        case GDK_KEY_s: snapshotToFile(); return true;
        case GDK_KEY_q:
            if (onClose_) onClose_();
            return true;
        default: break;
        }
    }
    // A page of the engine on the window takes its own keys.
    if (gtk_window_get_focus(GTK_WINDOW(window_)) != area_) return false;
    focusChanged();
    auto input = focused_.lock();
    if (!input || away()) return false;
    if (gtk_im_context_filter_keypress(im_, e)) return true;
    if (!press) return false;
    auto field = std::dynamic_pointer_cast<ui::TextField>(input);
    auto view = std::dynamic_pointer_cast<ui::TextView>(input);
    switch (e->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        if (field) field->pressReturn();
        else if (view) view->insertText("\n");
        break;
    case GDK_KEY_BackSpace:
        if (field) field->deleteBackward();
        else if (view) view->deleteBackward();
        break;
    case GDK_KEY_Escape: input->resignFirstResponder(); break;
    default: return false;
    }
    markChanged();
    focusChanged();
    return true;
}

void DesktopWindow::commit(const std::string& text) {
    auto input = focused_.lock();
    if (!input || text.empty()) return;
    // One character at a time, as the phone's keyboard types.
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) UIDriver::type(f, text);
    else if (auto v = std::dynamic_pointer_cast<ui::TextView>(input)) UIDriver::type(v, text);
    markChanged();
}

void DesktopWindow::focusChanged() {
    auto now = focusedInput();
    auto before = focused_.lock();
    if (now == before) return;
    if (before) {
        gtk_im_context_focus_out(im_);
        gtk_im_context_reset(im_);
    }
    focused_ = now;
    // The phone's keyboard comes or goes with the next frame.
    markChanged();
    if (!now) return;
    // The input method's candidates show next to the field.
    const auto r = onScreen(now);
    GdkRectangle at{static_cast<int>(r.x() * scale_), static_cast<int>(r.y() * scale_),
                    static_cast<int>(r.width() * scale_), static_cast<int>(r.height() * scale_)};
    gtk_im_context_set_cursor_location(im_, &at);
    gtk_im_context_focus_in(im_);
}

ui::Rect DesktopWindow::keyboardArea() const {
    if (focused_.expired() || away()) return {};
    const auto size = gfx::Screen::main()->size();
    return {0, size.height - kKeyboardHeight, size.width, kKeyboardHeight};
}

void DesktopWindow::drawKeyboard(gfx::Canvas& canvas, const ui::Rect& area) const {
    // The phone's letter keyboard as plain keys: it shows where the screen
    // made room for it; the desktop's keyboard does the typing.
    canvas.fillRect(area, gfx::Color::fromHex(0xD1D5DB));
    constexpr double kGap = 6, kSide = 3, kTop = 8, kKey = 42, kRowGap = 12;
    const double unit = (area.width() - 2 * kSide - 9 * kGap) / 10;
    const auto key = gfx::Color::whiteColor(), dark = gfx::Color::fromHex(0xABB0BA);
    auto keyAt = [&](double x, int row, double width, const gfx::Color& c) {
        canvas.fillRoundedRect({area.x() + x, area.y() + kTop + row * (kKey + kRowGap), width, kKey}, 5, c);
    };
    auto letters = [&](int row, int count, double from) {
        for (int i = 0; i < count; ++i) keyAt(from + i * (unit + kGap), row, unit, key);
    };
    letters(0, 10, kSide);
    letters(1, 9, kSide + (unit + kGap) / 2);
    const double wide = unit * 1.3;
    keyAt(kSide, 2, wide, dark);
    letters(2, 7, kSide + (unit + kGap) * 1.5);
    keyAt(area.width() - kSide - wide, 2, wide, dark);
    const double side = unit * 2.5;
    keyAt(kSide, 3, side, dark);
    keyAt(kSide + side + kGap, 3, area.width() - 2 * (kSide + side + kGap), key);
    keyAt(area.width() - kSide - side, 3, side, dark);
}

bool DesktopWindow::away() const {
    return interpreter_.launched() &&
           ui::Application::sharedApplication()->applicationState() == ui::ApplicationState::Background;
}

void DesktopWindow::toggleBackground() {
    finger_.cancel();
    // The terminal's "background" and "foreground" do the same.
    interpreter_.run(away() ? "foreground" : "background");
    markChanged();
}

void DesktopWindow::pushDialog() {
    GtkWidget* dialog = gtk_dialog_new_with_buttons("Push notification", GTK_WINDOW(window_),
                                                    GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "_Cancel",
                                                    GTK_RESPONSE_CANCEL, "_Send", GTK_RESPONSE_ACCEPT, nullptr);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 60);
    // A message whose target is a page of the service (target type 3: a page).
    const std::string sample = R"({"aps":{"alert":"Your fund statement is ready"},"pushExtendContent":"{\"targettype\":3,\"target\":\")" +
                               pageBase_ + R"(/m/message/statement.do\"}"})";
    gtk_entry_set_text(GTK_ENTRY(entry), sample.c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry);
    g_object_set_data(G_OBJECT(dialog), "entry", entry);
    g_signal_connect_data(dialog, "response",
                          G_CALLBACK(+[](GtkDialog* d, gint response, gpointer self) {
                              auto* w = static_cast<DesktopWindow*>(self);
                              const std::string text =
                                  gtk_entry_get_text(GTK_ENTRY(g_object_get_data(G_OBJECT(d), "entry")));
                              // The dialog goes at once; the app takes the message on a
                              // later turn (it settles what the message starts).
                              gtk_widget_destroy(GTK_WIDGET(d));
                              if (response != GTK_RESPONSE_ACCEPT) return;
                              std::weak_ptr<int> alive = w->alive_;
                              fnd::MainQueue::async([w, alive, text] {
                                  if (alive.expired()) return;
                                  auto r = w->interpreter_.run("push " + text);
                                  if (!r.ok()) w->out_ << "push: " << r.message << "\n" << std::flush;
                                  w->markChanged();
                              });
                          }),
                          this, nullptr, GConnectFlags(0));
    gtk_widget_show_all(dialog);
}

void DesktopWindow::cameraDialog() {
    GtkWidget* dialog = gtk_file_chooser_dialog_new("The picture the camera sees", GTK_WINDOW(window_),
                                                    GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "PNG and JPEG pictures");
    gtk_file_filter_add_mime_type(filter, "image/png");
    gtk_file_filter_add_mime_type(filter, "image/jpeg");
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer self) {
                         auto* w = static_cast<DesktopWindow*>(self);
                         if (response == GTK_RESPONSE_ACCEPT) {
                             gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d));
                             if (file) {
                                 auto r = w->interpreter_.run("camera " + quoted(file));
                                 if (!r.ok()) w->out_ << "camera: " << r.message << "\n" << std::flush;
                                 g_free(file);
                             }
                             w->markChanged();
                         }
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     this);
    gtk_widget_show_all(dialog);
}

void DesktopWindow::snapshotToFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = snapshots_.empty() ? fs::current_path(ec) : fs::path(snapshots_);
    std::string path;
    do path = (dir / ("harvest-window-" + std::to_string(++shots_) + ".png")).string();
    while (fs::exists(path, ec));
    if (CommandInterpreter::snapshotScreen(path)) out_ << "harvest: snapshot " << path << "\n" << std::flush;
    else out_ << "harvest: cannot write " << path << "\n" << std::flush;
}

void DesktopWindow::showMenu(void* event) {
    GtkWidget* menu = gtk_menu_new();
    auto add = [&](const char* label, std::function<void()> action) {
        GtkWidget* item = gtk_menu_item_new_with_label(label);
        g_signal_connect_data(item, "activate", G_CALLBACK(Handlers::menuItem),
                              new std::function<void()>(std::move(action)), Handlers::dropAction, GConnectFlags(0));
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    };
    add(away() ? "Foreground (Ctrl+B)" : "Background (Ctrl+B)", [this] { toggleBackground(); });
    add("Push notification… (Ctrl+N)", [this] { pushDialog(); });
    add("Camera picture… (Ctrl+K)", [this] { cameraDialog(); });
    add("Snapshot (Ctrl+S)", [this] { snapshotToFile(); });
    add("Quit (Ctrl+Q)", [this] {
        if (onClose_) onClose_();
    });
    gtk_widget_show_all(menu);
    // The menu goes when it closes.
    g_signal_connect(menu, "deactivate", G_CALLBACK(+[](GtkMenuShell* m, gpointer) {
                         g_idle_add(+[](gpointer w) {
                             gtk_widget_destroy(GTK_WIDGET(w));
                             return G_SOURCE_REMOVE;
                         }, m);
                     }),
                     nullptr);
    gtk_menu_popup_at_pointer(GTK_MENU(menu), static_cast<GdkEvent*>(event));
}

std::optional<Result> DesktopWindow::command(const std::vector<std::string>& w) {
    if (w.empty() || w[0] != "window") return std::nullopt;
    auto usage = [](const char* form) { return Result{Result::Malformed, std::string("usage: ") + form}; };
    const std::string sub = w.size() > 1 ? w[1] : "";
    auto answer = [](const std::string& text) { return Result{Result::Ok, "window: " + text + "\n"}; };
    if (sub.empty()) return answer(describe());
    // An optional last word of seconds; a negative value when it is no number.
    auto secondsAt = [&w](size_t at, double otherwise) {
        char* end = nullptr;
        const double seconds = w.size() > at ? std::strtod(w[at].c_str(), &end) : otherwise;
        return end && *end ? -1 : seconds;
    };
    if (sub == "sync") {
        // A slow machine may take long to show a frame: who waits says how long.
        const double seconds = secondsAt(2, 10);
        if (w.size() > 3 || seconds < 0) return usage("window sync [SECONDS]");
        if (!sync(seconds))
            return Result{Result::Failed, "frame " + std::to_string(frames_) + " was not shown within " +
                                              fmt(seconds) + " s"};
        return answer("frame " + std::to_string(frames_));
    }
    if (sub == "await" || sub == "await-gone") {
        // The app runs meanwhile, on the real clock: taps and keys sent to
        // the window are taken in order.
        const bool shown = sub == "await";
        const double seconds = secondsAt(3, 30);
        if (w.size() < 3 || w.size() > 4 || seconds < 0)
            return usage("window await|await-gone \"TEXT\"|PICTURE|CLASS [SECONDS]");
        // A page is asked what it shows as the wait goes (never settled: the
        // window shows it as it is), whether or not the screen drew a frame.
        const auto looked = [&] {
            web::EnginePageView::updateShown();
            return textShown(w[2]) == shown;
        };
        if (fnd::RunLoop::main().runUntil(looked, seconds))
            return answer((shown ? "shown " : "gone ") + w[2]);
        return Result{Result::Failed, "\"" + w[2] + (shown ? "\" did not show" : "\" did not go") + " within " +
                                          fmt(seconds) + " s"};
    }
    if (sub == "await-app") {
        if (w.size() != 3 || (w[2] != "background" && w[2] != "active")) return usage("window await-app background|active");
        auto app = ui::Application::sharedApplication();
        const auto wanted = w[2] == "background" ? ui::ApplicationState::Background : ui::ApplicationState::Active;
        if (fnd::RunLoop::main().runUntil([&] { return app->applicationState() == wanted; }, 30))
            return answer("app " + w[2]);
        return Result{Result::Failed, "the app is not " + w[2]};
    }
    if (sub == "where") {
        if (w.size() != 3) return usage("window where \"TEXT\"|#N");
        // Pages as they show now (a finger on the window may have scrolled one).
        UIDriver::settlePages();
        auto v = CommandInterpreter::inputNamed(w[2]);
        if (!v) v = UIDriver::findTappableByText(w[2]);
        if (!v) v = UIDriver::findByText(w[2]);
        if (!v) return Result{Result::Failed, "nothing visible shows \"" + w[2] + "\""};
        auto r = onScreen(v);
        // On a page: where the page shows that text now.
        if (auto page = std::dynamic_pointer_cast<web::EnginePageView>(v)) {
            for (const auto& run : page->texts())
                if (run.text.find(w[2]) != std::string::npos) {
                    r = page->convertRectToView(run.rect, page->window());
                    if (auto pw = page->window()) r.origin = {r.x() + pw->frame().x(), r.y() + pw->frame().y()};
                    break;
                }
        }
        return answer(fmt(r.x()) + " " + fmt(r.y()) + " " + fmt(r.width()) + " " + fmt(r.height()));
    }
    if (sub == "nodes") {
        auto nodes = UIDriver::gesturePadNodes();
        if (nodes.empty()) return Result{Result::Failed, "no gesture pad is visible"};
        std::string out;
        for (auto& p : nodes) out += (out.empty() ? "" : " ") + fmt(p.x) + " " + fmt(p.y);
        return answer(out);
    }
    return usage("window [sync [SECONDS] | await|await-gone \"TEXT\"|PICTURE|CLASS [SECONDS] | await-app background|active |\n"
                 "        where \"TEXT\"|#N | nodes]");
}

} // namespace app
