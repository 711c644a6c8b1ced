#include "app/window/NativePages.h"

#include <algorithm>
#include <cmath>

#include "platform/testing/UIDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebView.h"
#include "shell/web/QVMWebPageView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace app {

using harness::UIDriver;

struct NativePages::Placed {
    std::weak_ptr<ui::View> page;
    GtkWidget* widget = nullptr;  // referenced while placed
    GtkWidget* home = nullptr;    // the engine's off-screen window; null once it is gone
    gulong homeGone = 0;
    int width = -1, height = -1;  // the size the engine asked for
    bool seen = false;
};

namespace {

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

NativePages::NativePages(GtkWidget* fixed, int scale) : fixed_(fixed), scale_(scale) {}

NativePages::~NativePages() {
    for (auto& p : placed_) giveBack(*p);
}

size_t NativePages::shown() const { return placed_.size(); }

void NativePages::giveBack(Placed& p) {
    if (!p.widget) return;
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
            p->page = page;
            p->widget = GTK_WIDGET(g_object_ref(widget));
            p->home = home;
            gtk_widget_get_size_request(widget, &p->width, &p->height);
            p->homeGone = g_signal_connect(home, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer placed) {
                                               static_cast<Placed*>(placed)->home = nullptr;
                                           }),
                                           p.get());
            gtk_container_remove(GTK_CONTAINER(home), widget);
            gtk_fixed_put(GTK_FIXED(fixed_), widget, 0, 0);
            gtk_widget_show(widget);
            placed_.push_back(std::move(p));
            it = placed_.end() - 1;
        }
        auto& p = **it;
        p.seen = true;
        auto w = page->window();
        auto r = page->convertRectToView(page->bounds(), w);
        if (w) r.origin = {r.origin.x + w->frame().x(), r.origin.y + w->frame().y()};
        const int x = int(std::lround(r.x() * scale_)), y = int(std::lround(r.y() * scale_));
        const int width = int(std::lround(r.width() * scale_)), height = int(std::lround(r.height() * scale_));
        gtk_fixed_move(GTK_FIXED(fixed_), p.widget, x, y);
        gtk_widget_set_size_request(p.widget, width, height);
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
