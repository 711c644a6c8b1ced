// The bare engine: a page's bytes loaded in a plain WebKitGTK view, to its
// pixels, with nothing of the client around it. The reference of the app's
// page rows in scripts/bench.
//   harvest-bare-page FILE BASE_URI [RUNS | - | --window]
//   harvest-bare-page --fetch REQUEST [RUNS | -]
// With --fetch each opening fetches the page from its server as the client
// does, not from memory. REQUEST is a file of lines: "url URL", "header
// NAME: VALUE" (sent with the page's request), "agent USER_AGENT" (the
// views'), "cookie SET-COOKIE" (in the
// engine's store before the first opening), "ca PEM_FILE" (a certificate
// the engine trusts for the URL's host).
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
// page reads up to there), then "ms=MEAN" (one later opening, milliseconds);
// "failed" in place of either when a load failed. Needs a display (the
// client's private one when it starts this). Same settings as the client's engine: software drawing, an
// ephemeral store, the document-viewer cache model.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

enum { kScale = 2 };

// Where an opening's page comes from: bytes in memory, or a request.
typedef struct {
    GBytes* bytes;
    const char* base;
    char* url;
    GPtrArray* headers; // "NAME: VALUE"
    char* agent;
} Source;

typedef struct {
    int loaded;
    int painted;
    int failed;
} Opening;

static gboolean loadFailed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error, gpointer data) {
    (void)view, (void)event, (void)uri, (void)error;
    ((Opening*)data)->failed = 1;
    return FALSE;
}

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

static void load(WebKitWebView* view, const Source* page) {
    if (!page->url) {
        webkit_web_view_load_bytes(view, page->bytes, "text/html", "UTF-8", page->base);
        return;
    }
    WebKitURIRequest* request = webkit_uri_request_new(page->url);
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    for (guint i = 0; headers && i < page->headers->len; ++i) {
        const char* line = g_ptr_array_index(page->headers, i);
        const char* colon = strchr(line, ':');
        if (!colon) continue;
        gchar* name = g_strndup(line, (gsize)(colon - line));
        soup_message_headers_replace(headers, name, colon + 1 + strspn(colon + 1, " "));
        g_free(name);
    }
    webkit_web_view_load_request(view, request);
    g_object_unref(request);
}

// The page loaded in `view`, until its pixels are taken; 0 when it failed.
static int loadToPixels(WebKitWebView* view, const Source* page) {
    Opening opening = {0, 0, 0};
    g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), &opening);
    g_signal_connect(view, "load-failed", G_CALLBACK(loadFailed), &opening);
    load(view, page);
    turnUntil(&opening.loaded);
    webkit_web_view_get_snapshot(view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, NULL,
                                 snapshotDone, &opening);
    turnUntil(&opening.painted);
    g_signal_handlers_disconnect_by_data(view, &opening);
    return opening.loaded && !opening.failed;
}

// One opening in a new view in a window of its own, sharing the page process
// of `related` (as the client's views do); returns its milliseconds (-1 when
// the page failed to load), the window in *out.
static double openPage(WebKitWebContext* context, WebKitWebView* related, const Source* page, GtkWidget** out) {
    const gint64 start = g_get_monotonic_time();
    WebKitWebView* view = related ? WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(related))
                                  : WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    if (page->agent) webkit_settings_set_user_agent(settings, page->agent);
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_window_resize(GTK_WINDOW(window), 375 * kScale, 603 * kScale);
    gtk_widget_set_size_request(GTK_WIDGET(view), 375 * kScale, 603 * kScale);
    webkit_web_view_set_zoom_level(view, kScale);
    gtk_widget_show_all(window);
    const int shown = loadToPixels(view, page);
    *out = window;
    return shown ? (g_get_monotonic_time() - start) / 1000.0 : -1;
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

static int showInWindow(WebKitWebContext* context, const Source* page) {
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
    if (!loadToPixels(view, page)) {
        fprintf(stderr, "harvest-bare-page: the page did not load\n");
        return 1;
    }
    printf("window 0x%lx\n", (unsigned long)GDK_WINDOW_XID(gtk_widget_get_window(window)));
    fflush(stdout);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, G_IO_IN | G_IO_HUP | G_IO_ERR, inputEnded, NULL);
    gtk_main();
    return 0;
}

static void cookieAdded(GObject* manager, GAsyncResult* result, gpointer data) {
    webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, NULL);
    --*(int*)data;
}

// The request file's page (see the top); the cookies and the certificate go
// into `context` now, as the client's are there before its load. 0 when it
// cannot be read.
static int readRequest(const char* file, WebKitWebContext* context, Source* page) {
    gchar* text = NULL;
    if (!g_file_get_contents(file, &text, NULL, NULL)) return 0;
    gchar** lines = g_strsplit(text, "\n", -1);
    g_free(text);
    page->headers = g_ptr_array_new_with_free_func(g_free);
    GPtrArray* cookies = g_ptr_array_new_with_free_func(g_free);
    const char* ca = NULL;
    for (gchar** l = lines; *l; ++l) {
        if (g_str_has_prefix(*l, "url ")) page->url = g_strdup(*l + 4);
        else if (g_str_has_prefix(*l, "header ")) g_ptr_array_add(page->headers, g_strdup(*l + 7));
        else if (g_str_has_prefix(*l, "agent ")) page->agent = g_strdup(*l + 6);
        else if (g_str_has_prefix(*l, "cookie ")) g_ptr_array_add(cookies, g_strdup(*l + 7));
        else if (g_str_has_prefix(*l, "ca ")) ca = *l + 3;
    }
    GUri* uri = page->url ? g_uri_parse(page->url, G_URI_FLAGS_NONE, NULL) : NULL;
    int ok = uri != NULL;
    if (ok && ca) {
        GTlsCertificate* certificate = g_tls_certificate_new_from_file(ca, NULL);
        if (certificate) {
            webkit_web_context_allow_tls_certificate_for_host(context, certificate, g_uri_get_host(uri));
            g_object_unref(certificate);
        } else {
            ok = 0;
        }
    }
    WebKitCookieManager* manager =
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context));
    int adding = 0;
    for (guint i = 0; ok && i < cookies->len; ++i) {
        SoupCookie* cookie = soup_cookie_parse(g_ptr_array_index(cookies, i), uri);
        if (!cookie) continue;
        ++adding;
        webkit_cookie_manager_add_cookie(manager, cookie, NULL, cookieAdded, &adding);
        soup_cookie_free(cookie);
    }
    while (adding > 0) g_main_context_iteration(NULL, TRUE);
    if (uri) g_uri_unref(uri);
    g_ptr_array_unref(cookies);
    g_strfreev(lines);
    return ok;
}

int main(int argc, char** argv) {
    const int fetch = argc > 2 && strcmp(argv[1], "--fetch") == 0;
    if (argc < 3) {
        fprintf(stderr, "usage: harvest-bare-page FILE BASE_URI [RUNS | - | --window]\n"
                        "       harvest-bare-page --fetch REQUEST [RUNS | -]\n");
        return 2;
    }
    const char* mode = argc > 3 ? argv[3] : NULL;
    const int onRequest = mode && strcmp(mode, "-") == 0;
    const int inWindow = mode && strcmp(mode, "--window") == 0;
    const int runs = mode ? atoi(mode) : 10;
    Source page = {NULL, argv[2], NULL, NULL, NULL};
    if (!fetch) {
        gchar* bytes = NULL;
        gsize size = 0;
        if (!g_file_get_contents(argv[1], &bytes, &size, NULL)) {
            fprintf(stderr, "harvest-bare-page: cannot read %s\n", argv[1]);
            return 2;
        }
        page.bytes = g_bytes_new_take(bytes, size);
    }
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
    if (fetch && !readRequest(argv[2], context, &page)) {
        fprintf(stderr, "harvest-bare-page: cannot use the request %s\n", argv[2]);
        return 2;
    }
    if (inWindow) return showInWindow(context, &page);

    // The warm-up view stays, as the client's engine keeps its page process.
    GtkWidget* first = NULL;
    if (openPage(context, NULL, &page, &first) < 0) {
        printf("failed\n");
        return 1;
    }
    printf("first\n");
    fflush(stdout);
    WebKitWebView* keep = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(first)));
    if (onRequest) {
        char line[64];
        while (fgets(line, sizeof line, stdin)) {
            GtkWidget* window = NULL;
            const double ms = openPage(context, keep, &page, &window);
            if (ms < 0) printf("failed\n");
            else printf("ms=%.2f\n", ms);
            fflush(stdout);
            gtk_widget_destroy(window);
        }
        return 0;
    }
    double total = 0;
    for (int i = 0; i < runs; ++i) {
        GtkWidget* window = NULL;
        const double ms = openPage(context, keep, &page, &window);
        gtk_widget_destroy(window);
        if (ms < 0) {
            printf("failed\n");
            return 1;
        }
        total += ms;
    }
    printf("ms=%.2f\n", runs > 0 ? total / runs : 0);
    return 0;
}
