// The bare engine: a page's bytes loaded in a plain WebKitGTK view, to its
// pixels, with nothing of the client around it. The reference of the app's
// page rows in scripts/bench.
//   harvest-bare-page FILE BASE_URI [RUNS | - | --window]
// One warm-up opening starts the engine; then RUNS openings, each in a new
// view, from the load to the snapshot of its pixels; with "-", one opening
// for each line read from stdin, its "ms=" printed after it (a caller pairs
// them with openings of its own, in turns). With "--window", the page in a
// window of the display, "window 0xID" printed once it loaded: a drag of
// the first mouse button scrolls the page with the pointer (the least a
// page that follows a finger costs: one scrollBy with the page at a time,
// the moves meanwhile added up), until stdin ends. The view is the
// client's page area (375x603 points under the bar) at the screen's scale 2,
// drawn with the engine's page zoom as the client draws it. Prints "first" once
// the first opening's pixels are taken (a caller timing the program's first
// page reads up to there), then "ms=MEAN" (one later opening, milliseconds). Needs a display (the client's private one when it
// starts this). Same settings as the client's engine: software drawing, an
// ephemeral store, the document-viewer cache model.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

enum { kScale = 2 };

typedef struct {
    int loaded;
    int painted;
} Opening;

static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    (void)view;
    if (event == WEBKIT_LOAD_FINISHED) ((Opening*)data)->loaded = 1;
}

static void snapshotDone(GObject* source, GAsyncResult* result, gpointer data) {
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, NULL);
    if (surface) cairo_surface_destroy(surface);
    ((Opening*)data)->painted = 1;
}

static void turnUntil(const int* flag) {
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (!*flag && g_get_monotonic_time() < end) g_main_context_iteration(NULL, TRUE);
}

// The page's bytes loaded in `view`, until its pixels are taken.
static void loadToPixels(WebKitWebView* view, GBytes* page, const char* base) {
    Opening opening = {0, 0};
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), &opening);
    webkit_web_view_load_bytes(view, page, "text/html", "UTF-8", base);
    turnUntil(&opening.loaded);
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, NULL,
                                 snapshotDone, &opening);
    turnUntil(&opening.painted);
    g_signal_handlers_disconnect_by_data(view, &opening);
}

// One opening in a new view in a window of its own, sharing the page process
// of `related` (as the client's views do); returns its milliseconds, the
// window in *out.
static double openPage(WebKitWebContext* context, WebKitWebView* related, GBytes* page, const char* base,
                       GtkWidget** out) {
    const gint64 start = g_get_monotonic_time();
    WebKitWebView* view = related ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related))
                                  : WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_window_resize(GTK_WINDOW(window), 375 * kScale, 603 * kScale);
    gtk_widget_set_size_request(GTK_WIDGET(view), 375 * kScale, 603 * kScale);
    webkit_web_view_set_zoom_level(view, kScale);
    gtk_widget_show_all(window);
    loadToPixels(view, page, base);
    *out = window;
    return (g_get_monotonic_time() - start) / 1000.0;
}

// The page in a window of its own; the first button's drags scroll it.
typedef struct {
    WebKitWebView* view;
    int down, inFlight;
    double lastY, pending;
} Drag;

static void sendScroll(Drag* d);

static void scrolled(GObject* source, GAsyncResult* result, gpointer data) {
    Drag* d = data;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, NULL);
    if (value) g_object_unref(value);
    d->inFlight = 0;
    sendScroll(d);
}

// One scroll with the page at a time; the moves meanwhile are added up.
static void sendScroll(Drag* d) {
    if (d->inFlight || d->pending == 0) return;
    char script[96];
    snprintf(script, sizeof script, "window.scrollBy(0,%.2f)", d->pending);
    d->pending = 0;
    d->inFlight = 1;
    webkit_web_view_evaluate_javascript(d->view, script, -1, NULL, NULL, NULL, scrolled, d);
}

static gboolean dragPress(GtkWidget* widget, GdkEventButton* e, gpointer data) {
    (void)widget;
    Drag* d = data;
    if (e->button == 1 && e->type == GDK_BUTTON_PRESS) {
        d->down = 1;
        d->lastY = e->y;
    }
    return TRUE;
}

static gboolean dragMotion(GtkWidget* widget, GdkEventMotion* e, gpointer data) {
    (void)widget;
    Drag* d = data;
    if (!d->down || e->y == d->lastY) return TRUE;
    // The view's pixels over its zoom are the page's CSS pixels.
    d->pending += (d->lastY - e->y) / kScale;
    d->lastY = e->y;
    sendScroll(d);
    return TRUE;
}

static gboolean dragRelease(GtkWidget* widget, GdkEventButton* e, gpointer data) {
    (void)widget;
    if (e->button == 1) ((Drag*)data)->down = 0;
    return TRUE;
}

static gboolean inputEnded(GIOChannel* channel, GIOCondition condition, gpointer data) {
    (void)data;
    gchar buffer[256];
    gsize read = 0;
    if (!(condition & G_IO_IN) ||
        g_io_channel_read_chars(channel, buffer, sizeof buffer, &read, NULL) != G_IO_STATUS_NORMAL || read == 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

static int showInWindow(WebKitWebContext* context, GBytes* page, const char* base) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_set_size_request(GTK_WIDGET(view), 375 * kScale, 603 * kScale);
    webkit_web_view_set_zoom_level(view, kScale);
    static Drag drag;
    drag.view = view;
    gtk_widget_add_events(GTK_WIDGET(view), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(view, "button-press-event", G_CALLBACK(dragPress), &drag);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(dragMotion), &drag);
    g_signal_connect(view, "button-release-event", G_CALLBACK(dragRelease), &drag);
    gtk_widget_show_all(window);
    loadToPixels(view, page, base);
    printf("window 0x%lx\n", (unsigned long)GDK_WINDOW_XID(gtk_widget_get_window(window)));
    fflush(stdout);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, G_IO_IN | G_IO_HUP | G_IO_ERR, inputEnded, NULL);
    gtk_main();
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: harvest-bare-page FILE BASE_URI [RUNS | - | --window]\n");
        return 2;
    }
    const int onRequest = argc > 3 && strcmp(argv[3], "-") == 0;
    const int inWindow = argc > 3 && strcmp(argv[3], "--window") == 0;
    const int runs = argc > 3 ? atoi(argv[3]) : 10;
    gchar* bytes = NULL;
    gsize size = 0;
    if (!g_file_get_contents(argv[1], &bytes, &size, NULL)) {
        fprintf(stderr, "harvest-bare-page: cannot read %s\n", argv[1]);
        return 2;
    }
    GBytes* page = g_bytes_new_take(bytes, size);
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    if (!gtk_init_check(NULL, NULL)) {
        fprintf(stderr, "harvest-bare-page: no display\n");
        return 1;
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (inWindow) return showInWindow(context, page, argv[2]);

    // The warm-up view stays, as the client's engine keeps its page process.
    GtkWidget* first = NULL;
    openPage(context, NULL, page, argv[2], &first);
    printf("first\n");
    fflush(stdout);
    WebKitWebView* keep = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(first)));
    if (onRequest) {
        char line[64];
        while (fgets(line, sizeof line, stdin)) {
            GtkWidget* window = NULL;
            printf("ms=%.2f\n", openPage(context, keep, page, argv[2], &window));
            fflush(stdout);
            gtk_widget_destroy(window);
        }
        return 0;
    }
    double total = 0;
    for (int i = 0; i < runs; ++i) {
        GtkWidget* window = NULL;
        total += openPage(context, keep, page, argv[2], &window);
        gtk_widget_destroy(window);
    }
    printf("ms=%.2f\n", runs > 0 ? total / runs : 0);
    return 0;
}
