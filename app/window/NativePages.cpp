#include "app/window/NativePages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <typeinfo>
#include <utility>

#include "app/window/Finger.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "shell/web/QVMWebPageView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace app {

using harness::UIDriver;

struct NativePages::Placed {
    NativePages* owner = nullptr;
    std::weak_ptr<web::EnginePageView> page;
    GtkWidget* widget = nullptr;  // referenced while placed
    GtkWidget* home = nullptr;    // the engine's off-screen window; null once it is gone
    gulong homeGone = 0;
    std::vector<gulong> handlers;
    int width = -1, height = -1;  // the size the engine asked for
    bool seen = false;
    // The part of the widget that shows (widget pixels); null: all of it.
    cairo_region_t* shape = nullptr;
    bool live = true;
    // What the platform drew over the page at the last placing.
    bool coveredWhole = false;
    double coveredArea = 0;
    // The finger or the wheel moved the page since its picture was taken
    // for a cover.
    bool moved = false;

    // The finger on the page, in the page's points.
    bool down = false, scrolling = false, held = false, replaying = false;
    GdkEvent* press = nullptr;
    ui::Point start, last;
    FingerTrack track;
    std::shared_ptr<fnd::Timer> hold, fling;
    // The scroll with the page now, what the finger moved since, and whether
    // the next scroll looks for the box it moves (a drag's first).
    bool inFlight = false, findBox = false;
    ui::Point pending, scrollAt;  // the moves not yet sent; where the finger last moved them
    std::shared_ptr<bool> placedAlive = std::make_shared<bool>(true);

    ~Placed() {
        lift();
        stopFling();
        if (shape) cairo_region_destroy(shape);
    }
    void lift() {
        down = scrolling = held = false;
        if (hold) std::exchange(hold, nullptr)->invalidate();
        if (press) gdk_event_free(std::exchange(press, nullptr));
        track.clear();
    }
    void stopFling() {
        if (fling) std::exchange(fling, nullptr)->invalidate();
    }
    // What covers part of the page shows over its picture: taken again
    // once the finger moved it.
    void pictureIfCovered() {
        if (auto view = page.lock(); view && coveredArea > 0) view->update();
    }
    ui::Point at(double x, double y) const { return {x / owner->scale_, y / owner->scale_}; }
    // The content under `p` moves by `by` (points, the finger's way). One
    // scroll is with the page at a time; what the finger moves meanwhile is
    // added up and goes when the page has done it, so a page that paints
    // slower than the mouse moves is never handed a backlog.
    void scroll(ui::Point p, ui::Point by) {
        pending = {pending.x + by.x, pending.y + by.y};
        scrollAt = p;
        if (!inFlight) sendScroll(p);
    }
    void sendScroll(ui::Point p) {
        auto view = page.lock();
        web::EngineView* engine = view ? view->engine() : nullptr;
        if (!engine || (pending.x == 0 && pending.y == 0)) return;
        const ui::Point by = std::exchange(pending, ui::Point{});
        // The nearest box under the finger that scrolls that way, else the
        // document: looked for once a drag (its first scroll), kept for the rest.
        char script[760];
        std::snprintf(script, sizeof script,
                      "(function(x,y,dx,dy,find){var t=window.__harvestDragBox;if(find){t=null;"
                      "for(var e=document.elementFromPoint(x,y);e&&e!==document.body&&"
                      "e!==document.documentElement;e=e.parentElement){var s=getComputedStyle(e);"
                      "if((dy&&/auto|scroll/.test(s.overflowY)&&e.scrollHeight>e.clientHeight)||"
                      "(dx&&/auto|scroll/.test(s.overflowX)&&e.scrollWidth>e.clientWidth)){t=e;break;}}"
                      "window.__harvestDragBox=t;}"
                      "(t&&t.isConnected?t:window).scrollBy({left:dx,top:dy,behavior:'instant'});})"
                      "(%.1f,%.1f,%.2f,%.2f,%s)",
                      p.x, p.y, -by.x, -by.y, std::exchange(findBox, false) ? "true" : "false");
        inFlight = true;
        moved = true;
        std::weak_ptr<bool> alive = placedAlive;
        engine->evaluate(
            script,
            [this, alive](const web::EngineView::Result&) {
                if (alive.expired()) return;
                inFlight = false;
                moved = true;
                // Where the finger is now: a new drag may have begun meanwhile.
                sendScroll(scrollAt);
            },
            web::EngineView::kAppWorld);
    }
    // The content keeps the finger's speed and slows down as a scroll view's does.
    void flingFrom(ui::Point p, ui::Point speed) {
        stopFling();
        const double k = ui::kDecelerationRateNormal / (1 - ui::kDecelerationRateNormal) / 1000;
        const ui::Point distance{speed.x * k, speed.y * k};
        const double v = std::hypot(speed.x, speed.y);
        if (v < 1) return;
        const double duration = std::clamp(2 * std::hypot(distance.x, distance.y) / v, 0.3, 2.0);
        const double begun = fnd::Clock::shared().now();
        auto gone = std::make_shared<ui::Point>();
        fling = fnd::Timer::create(1.0 / 60, true, [this, p, distance, duration, begun, gone](fnd::Timer& t) {
            const double f = std::min(1.0, (fnd::Clock::shared().now() - begun) / duration);
            const double e = 1 - (1 - f) * (1 - f);  // ease out
            const ui::Point now{distance.x * e, distance.y * e};
            scroll(p, {now.x - gone->x, now.y - gone->y});
            *gone = now;
            if (f >= 1) {
                t.invalidate();
                fling.reset();
                pictureIfCovered();
            }
        });
        fnd::RunLoop::main().addTimer(fling, fnd::RunLoopMode::Common);
    }
};

// The page widget's mouse: a finger, as on the phone.
struct NativePages::Handlers {
    static gboolean press(GtkWidget* widget, GdkEventButton* e, gpointer data) {
        auto& p = *static_cast<Placed*>(data);
        if (p.replaying) return FALSE;
        if (e->button == GDK_BUTTON_SECONDARY) {
            // The window's menu, as over the rest of the screen.
            if (e->type == GDK_BUTTON_PRESS) gtk_widget_event(p.owner->drawing_, reinterpret_cast<GdkEvent*>(e));
            return TRUE;
        }
        // Double clicks are two taps already.
        if (e->button != GDK_BUTTON_PRIMARY || e->type != GDK_BUTTON_PRESS) return TRUE;
        p.lift();
        p.stopFling();
        p.pending = {};
        p.down = true;
        p.press = gdk_event_copy(reinterpret_cast<GdkEvent*>(e));
        p.start = p.last = p.at(e->x, e->y);
        p.track.add(fnd::Clock::shared().now(), p.start);
        Placed* placed = &p;
        p.hold = fnd::Timer::create(kHold, false, [placed](fnd::Timer&) {
            placed->hold.reset();
            if (placed->down && !placed->scrolling) placed->held = true;
        });
        fnd::RunLoop::main().addTimer(p.hold, fnd::RunLoopMode::Common);
        gtk_widget_grab_focus(widget);
        return TRUE;
    }
    static gboolean motion(GtkWidget*, GdkEventMotion* e, gpointer data) {
        auto& p = *static_cast<Placed*>(data);
        if (p.replaying || !p.down) return FALSE;
        const ui::Point at = p.at(e->x, e->y);
        p.track.add(fnd::Clock::shared().now(), at);
        if (!p.scrolling && !p.held && std::hypot(at.x - p.start.x, at.y - p.start.y) > Finger::kSlop) {
            p.scrolling = true;
            p.findBox = true;
            if (p.hold) std::exchange(p.hold, nullptr)->invalidate();
            p.scroll(p.start, {at.x - p.start.x, at.y - p.start.y});
        } else if (p.scrolling) {
            p.scroll(p.start, {at.x - p.last.x, at.y - p.last.y});
        }
        p.last = at;
        return TRUE;
    }
    static gboolean release(GtkWidget* widget, GdkEventButton* e, gpointer data) {
        auto& p = *static_cast<Placed*>(data);
        if (p.replaying) return FALSE;
        if (e->button != GDK_BUTTON_PRIMARY || !p.down) return TRUE;
        if (p.scrolling) {
            const ui::Point at = p.at(e->x, e->y);
            if (at.x != p.last.x || at.y != p.last.y) p.scroll(p.start, {at.x - p.last.x, at.y - p.last.y});
            p.track.add(fnd::Clock::shared().now(), at);
            p.flingFrom(p.start, p.track.speed(fnd::Clock::shared().now()));
            if (!p.fling) p.pictureIfCovered();
        } else if (!p.held && p.press) {
            // A tap: the engine gets the press it was kept from, and the release.
            p.replaying = true;
            gtk_widget_event(widget, p.press);
            gtk_widget_event(widget, reinterpret_cast<GdkEvent*>(e));
            p.replaying = false;
        }
        p.lift();
        return TRUE;
    }
    // Not the engine's menu (its Reload would post a form again).
    static gboolean contextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
        return TRUE;
    }
    // The engine scrolls the page for the wheel itself.
    static gboolean wheel(GtkWidget*, GdkEventScroll*, gpointer data) {
        static_cast<Placed*>(data)->moved = true;
        return FALSE;
    }
    static void homeGone(GtkWidget*, gpointer data) { static_cast<Placed*>(data)->home = nullptr; }
    // The toolkit cuts a window's input to its shape, not its drawing (and
    // the engine draws past a clip): the engine draws aside, and only the
    // shape of that goes out.
    static gboolean draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
        const cairo_region_t* shape = static_cast<Placed*>(data)->shape;
        if (!shape) return FALSE;
        if (cairo_region_is_empty(shape)) return TRUE;
        cairo_push_group(cr);
        GTK_WIDGET_GET_CLASS(widget)->draw(widget, cr);
        cairo_pop_group_to_source(cr);
        for (int i = 0, n = cairo_region_num_rectangles(shape); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(shape, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
        cairo_paint(cr);
        return TRUE;
    }
};

namespace {

// Where a view shows on the screen, in points.
ui::Rect onScreen(const ui::View& v) {
    auto w = v.window();
    auto r = v.convertRectToView(v.bounds(), w);
    if (w) r.origin = {r.origin.x + w->frame().x(), r.origin.y + w->frame().y()};
    return r;
}

bool drawn(const ui::View& v) { return !v.isHidden() && v.alpha() > 0.01; }

double areaOf(const std::vector<ui::Rect>& rects) {
    double area = 0;
    for (const auto& r : rects) area += r.width() * r.height();
    return area;
}

// Whether the view paints its own rectangle (a plain view paints only its
// background; its subviews are looked at on their own).
bool paints(const ui::View& v) {
    if (auto bg = v.backgroundColor(); bg && bg->alpha() > 0.01) return true;
    if (v.layer()->borderWidth() > 0) return true;
    return typeid(v) != typeid(ui::View) && !v.isScrollView() && v.subviews().empty();
}

// Paints of the tree from `v` in drawing order: those after `page` are over it.
void collectOver(const ui::ViewPtr& v, const ui::View* page, const ui::Rect& clip, const ui::Rect& place, bool& after,
                 std::vector<ui::Rect>& out) {
    if (!drawn(*v)) return;
    const ui::Rect r = onScreen(*v).intersection(clip);
    if (v.get() == page) after = true;
    else if (after && paints(*v) && !r.intersection(place).isEmpty()) out.push_back(r.intersection(place));
    const ui::Rect inner = v->clipsToBounds() ? r : clip;
    for (auto& s : v->subviews()) collectOver(s, page, inner, place, after, out);
}

// The engine widget showing the page view's page, if its screen's web view
// runs on the engine.
GtkWidget* engineWidgetOf(const std::shared_ptr<QVMWebPageView>& page,
                          std::shared_ptr<ui::ViewController>& screen) {
    auto shown = page->enginePage();
    auto engine = shown ? shown->engine() : nullptr;
    if (!engine || !engine->webView()) return nullptr;
    for (ui::ViewPtr v = page; v; v = v->superview())
        if (auto owner = ui::ViewController::controllerOfView(v.get())) {
            screen = owner;
            return GTK_WIDGET(engine->webView());
        }
    return nullptr;
}

// Whether the user looks at the screen: nothing presented or pushed over it.
bool onTop(const std::shared_ptr<ui::ViewController>& screen) {
    auto top = UIDriver::topViewController();
    for (auto c = top; c; c = c->parentViewController())
        if (c == screen) return true;
    return false;
}

} // namespace

std::vector<ui::Rect> NativePages::coverOf(const std::shared_ptr<ui::View>& page, bool& whole) {
    whole = false;
    std::vector<ui::Rect> out;
    auto window = page ? page->window() : nullptr;
    auto app = ui::Application::sharedApplication();
    if (!window || (app && app->applicationState() == ui::ApplicationState::Background)) {
        whole = true;
        return out;
    }
    // A faded page (or screen) shows blended with what lies under it.
    for (ui::ViewPtr v = page; v; v = v->superview())
        if (v->isHidden() || v->alpha() < 0.99) {
            whole = true;
            return out;
        }
    const ui::Rect place = onScreen(*page);
    bool after = false;
    for (auto& w : ui::Window::windows()) {
        if (w == window) collectOver(w, page.get(), w->frame(), place, after, out);
        else if (after) collectOver(w, nullptr, w->frame(), place, after, out);
    }
    for (auto& r : out)
        if (r.x() <= place.x() && r.y() <= place.y() && r.maxX() >= place.maxX() && r.maxY() >= place.maxY())
            whole = true;
    return out;
}

NativePages::NativePages(GtkWidget* fixed, GtkWidget* drawing, int scale)
    : fixed_(fixed), drawing_(drawing), scale_(scale) {}

NativePages::~NativePages() {
    for (auto& p : placed_) giveBack(*p);
}

size_t NativePages::shown() const { return placed_.size(); }

size_t NativePages::live() const {
    return size_t(std::count_if(placed_.begin(), placed_.end(), [](auto& p) { return p->live; }));
}

void NativePages::giveBack(Placed& p) {
    if (!p.widget) return;
    p.lift();
    p.stopFling();
    for (gulong id : p.handlers) g_signal_handler_disconnect(p.widget, id);
    p.handlers.clear();
    gtk_widget_shape_combine_region(p.widget, nullptr);
    gtk_widget_set_sensitive(p.widget, TRUE);
    gtk_container_remove(GTK_CONTAINER(fixed_), p.widget);
    gtk_widget_set_size_request(p.widget, p.width, p.height);
    if (p.home) {
        g_signal_handler_disconnect(p.home, p.homeGone);
        gtk_container_add(GTK_CONTAINER(p.home), p.widget);
    }
    // Without its off-screen window the page's view is gone with it.
    g_object_unref(p.widget);
    p.widget = nullptr;
}

void NativePages::lay(Placed& p, const ui::Rect& where) {
    const int x = int(std::lround(where.x() * scale_)), y = int(std::lround(where.y() * scale_));
    const int width = int(std::lround(where.width() * scale_)), height = int(std::lround(where.height() * scale_));
    gtk_fixed_move(GTK_FIXED(fixed_), p.widget, x, y);
    // The page's zoom is the screen's pixels a point, which are the
    // window's: the widget takes its size in pixels.
    gtk_widget_set_size_request(p.widget, width, height);

    // What covers the page is cut out of the widget, edges rounded outwards.
    bool whole = false;
    auto cover = coverOf(p.page.lock(), whole);
    p.coveredWhole = whole;
    p.coveredArea = areaOf(cover);
    if (!keyboard_.isEmpty()) cover.push_back(keyboard_);
    cairo_rectangle_int_t all{0, 0, width, height};
    cairo_region_t* shape = cairo_region_create_rectangle(&all);
    if (whole) cairo_region_subtract_rectangle(shape, &all);
    for (auto& r : cover) {
        const int x0 = int(std::floor(r.x() * scale_)) - x, y0 = int(std::floor(r.y() * scale_)) - y;
        const int x1 = int(std::ceil(r.maxX() * scale_)) - x, y1 = int(std::ceil(r.maxY() * scale_)) - y;
        cairo_rectangle_int_t cut{x0, y0, x1 - x0, y1 - y0};
        cairo_region_subtract_rectangle(shape, &cut);
    }
    const bool entire = cairo_region_contains_rectangle(shape, &all) == CAIRO_REGION_OVERLAP_IN;
    if (entire ? p.shape == nullptr : p.shape && cairo_region_equal(shape, p.shape)) {
        cairo_region_destroy(shape);
    } else {
        if (p.shape) cairo_region_destroy(p.shape);
        p.shape = entire ? nullptr : shape;
        if (entire) cairo_region_destroy(shape);
        gtk_widget_shape_combine_region(p.widget, p.shape);
        gtk_widget_queue_draw(p.widget);
    }
    const bool live = !p.shape || !cairo_region_is_empty(p.shape);
    if (live != p.live) {
        p.live = live;
        // Covered whole, the page takes neither the mouse nor the keys.
        if (!live) p.lift();
        gtk_widget_set_sensitive(p.widget, live);
    }
}

void NativePages::freshenCovered() {
    for (auto& p : placed_) {
        auto page = p->page.lock();
        if (!page || !p->moved) continue;
        bool whole = false;
        const double area = areaOf(coverOf(page, whole));
        if (!(whole && !p->coveredWhole) && area <= p->coveredArea + 0.5) continue;
        // More of the page is covered than before, over a picture from
        // before the move: read while the page still shows as it is.
        p->moved = false;
        page->refresh(true);
    }
}

void NativePages::update() {
    for (auto& p : placed_) p->seen = false;
    for (auto& page : UIDriver::findAll<QVMWebPageView>()) {
        std::shared_ptr<ui::ViewController> screen;
        GtkWidget* widget = engineWidgetOf(page, screen);
        if (!widget || !onTop(screen)) continue;
        auto it = std::find_if(placed_.begin(), placed_.end(), [&](auto& p) { return p->widget == widget; });
        if (it == placed_.end()) {
            GtkWidget* home = gtk_widget_get_parent(widget);
            if (!home || !GTK_IS_OFFSCREEN_WINDOW(home)) continue;
            auto p = std::make_unique<Placed>();
            p->owner = this;
            p->widget = GTK_WIDGET(g_object_ref(widget));
            p->home = home;
            gtk_widget_get_size_request(widget, &p->width, &p->height);
            p->homeGone = g_signal_connect(home, "destroy", G_CALLBACK(Handlers::homeGone), p.get());
            gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
            p->handlers = {
                g_signal_connect(widget, "button-press-event", G_CALLBACK(Handlers::press), p.get()),
                g_signal_connect(widget, "button-release-event", G_CALLBACK(Handlers::release), p.get()),
                g_signal_connect(widget, "motion-notify-event", G_CALLBACK(Handlers::motion), p.get()),
                g_signal_connect(widget, "context-menu", G_CALLBACK(Handlers::contextMenu), p.get()),
                g_signal_connect(widget, "draw", G_CALLBACK(Handlers::draw), p.get()),
                g_signal_connect(widget, "scroll-event", G_CALLBACK(Handlers::wheel), p.get()),
            };
            gtk_container_remove(GTK_CONTAINER(home), widget);
            gtk_fixed_put(GTK_FIXED(fixed_), widget, 0, 0);
            gtk_widget_show(widget);
            placed_.push_back(std::move(p));
            it = placed_.end() - 1;
        }
        auto& p = **it;
        p.seen = true;
        p.page = page->enginePage();
        lay(p, onScreen(*page->enginePage()));
    }
    for (auto it = placed_.begin(); it != placed_.end();) {
        if ((*it)->seen && (*it)->home) {
            ++it;
            continue;
        }
        giveBack(**it);
        it = placed_.erase(it);
    }
}

} // namespace app
