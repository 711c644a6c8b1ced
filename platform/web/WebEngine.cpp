#include "platform/web/WebEngine.h"

#include <cassert>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/EngineView.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/VirtualDisplay.h"

namespace web {

namespace {

// Runs what the engine's main context has ready, a bounded number of sources.
bool dispatchPending() {
    bool ran = false;
    for (int i = 0; i < 32 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
        ran = true;
    }
    return ran;
}

gboolean timeoutFired(gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
}

// Blocks in the engine's poll until one of its sources, a wake-up or the time.
void waitFor(double seconds) {
    bool fired = false;
    const guint ms = static_cast<guint>(std::ceil(std::max(seconds, 0.001) * 1000));
    GSource* timeout = g_timeout_source_new(ms);
    g_source_set_callback(timeout, timeoutFired, &fired, nullptr);
    g_source_attach(timeout, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
}

// Next to the program (web-extensions/), unless the environment names a folder.
std::string defaultExtensionsDirectory() {
    if (const char* dir = std::getenv("HARVEST_WEB_EXTENSIONS_DIR"); dir && *dir) return dir;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/')) + "/web-extensions";
}

// What the environment lacks for web pages: said in the log and on stderr,
// where whoever started the program sees it even when the log goes to a file.
void tell(const std::string& line) {
    fnd::Log::write(line);
    if (!fnd::Log::reachesStderr()) std::fprintf(stderr, "%s\n", line.c_str());
}

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace

namespace {
std::thread::id engineThread;
}

void WebEngine::checkThread() {
    assert(engineThread == std::thread::id() || engineThread == std::this_thread::get_id());
}

bool WebEngine::onEngineThread() { return engineThread == std::this_thread::get_id(); }

WebEngine& WebEngine::shared() {
    // Lives to the end of the process: the toolkit cannot be shut down and
    // started again.
    static WebEngine* engine = new WebEngine();
    return *engine;
}

void WebEngine::runEvents(const std::function<bool()>& done, double seconds) {
    checkThread();
    bool expired = false;
    GSource* deadline = g_timeout_source_new(static_cast<guint>(std::max(1.0, seconds * 1000)));
    g_source_set_callback(
        deadline,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    g_source_attach(deadline, nullptr);
    while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
}

WebEngine::WebEngine() = default;
WebEngine::~WebEngine() = default;

bool WebEngine::start() {
    if (started_) return true;
    if (failed_) return false;
    engineThread = std::this_thread::get_id();
    const auto begin = std::chrono::steady_clock::now();
    if (!hasDisplay()) {
        display_ = std::make_unique<VirtualDisplay>();
        if (!display_->start()) {
            error_ = "no display: " + display_->error() +
                     "; set DISPLAY to a running X server, or install Xvfb (Debian package xvfb)";
            failed_ = true;
            tell("[web] web pages cannot show: " + error_);
            return false;
        }
        setenv("DISPLAY", display_->name().c_str(), 1);
        // The server ends with the process; ours is the only client that needs it.
        std::atexit([] {
            if (auto& d = shared().display_) d->stop();
        });
    }
    setenv("GDK_BACKEND", "x11", 0);
    // No accessibility bus: nothing reads it, and looking for it costs start-up time.
    setenv("NO_AT_BRIDGE", "1", 0);
    // Software drawing: a virtual display has no GPU, and pixels must be the
    // same on every machine.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    ScriptContext::prepareEngine();
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        error_ = std::string("the display ") + (display ? display : "") +
                 " cannot be opened; set DISPLAY to a running X server, or unset it for a private Xvfb";
        failed_ = true;
        tell("[web] web pages cannot show: " + error_);
        return false;
    }
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    if (extensionsDir_.empty()) extensionsDir_ = defaultExtensionsDirectory();
    webkit_web_context_set_web_extensions_directory(context_, extensionsDir_.c_str());
    if (!sessionExtensionReady()) reportMissingExtension();

    auto loop = std::make_shared<fnd::RunLoop::ExternalLoop>();
    loop->dispatch = dispatchPending;
    loop->wait = waitFor;
    loop->wake = [] { g_main_context_wakeup(nullptr); };
    fnd::RunLoop::main().setExternalLoop(std::move(loop));

    // Page processes end with the program whatever their state: one that
    // runs would notice, a stopped one would not. The engine kills them.
    std::atexit([] { shared().endPageProcesses(); });

    started_ = true;
    startSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return true;
}

void WebEngine::reportMissingExtension() {
    // Once per folder: every service page fails the same way.
    static std::vector<std::string> reported;
    if (std::find(reported.begin(), reported.end(), extensionsDir_) != reported.end()) return;
    reported.push_back(extensionsDir_);
    tell("[web] no web extension in " + extensionsDir_ + ": service pages cannot load (" + kExtensionFile +
                    " is built with the client into web-extensions/ beside it; HARVEST_WEB_EXTENSIONS_DIR names "
                    "another folder)");
}

void WebEngine::setExtensionsDirectory(const std::string& dir) {
    extensionsDir_ = dir;
    if (context_) webkit_web_context_set_web_extensions_directory(context_, dir.c_str());
}

bool WebEngine::sessionExtensionReady() const {
    return !extensionsDir_.empty() &&
           g_file_test((extensionsDir_ + "/" + kExtensionFile).c_str(), G_FILE_TEST_IS_REGULAR);
}

void WebEngine::viewCreated(EngineView* view) {
    views_.push_back(view);
    // The new view shares the spare's process now.
    dropSpare();
    if (!askTimer_)
        askTimer_ = fnd::Timer::scheduled(EngineView::kAskSeconds, true, [](fnd::Timer&) { EngineView::askShownPages(); });
}

void WebEngine::startProcesses() {
    if (!context_ || !views_.empty() || spare_) return;
    // The network process, asked directly: the view's load waits for the
    // client's cookies to reach it.
    webkit_cookie_manager_get_accept_policy(
        webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_)), nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer) {
            webkit_cookie_manager_get_accept_policy_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
        },
        nullptr);
    // A page process, in a spare that loads nothing of its own: the view
    // made next shares it (anyView), and drops the spare.
    spare_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context_));
    g_object_ref_sink(spare_);
    ++spareGeneration_;
    webkit_web_view_load_uri(spare_, "about:blank");
}

_WebKitWebView* WebEngine::anyView() const { return views_.empty() ? spare_ : views_.back()->webView(); }

void WebEngine::viewDestroying(EngineView* view, bool answers) {
    std::erase(views_, view);
    if (views_.empty() && askTimer_) std::exchange(askTimer_, nullptr)->invalidate();
    if (!views_.empty() || spare_ || !answers) return;
    spare_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(view->webView()));
    g_object_ref_sink(spare_);
    const uint64_t generation = ++spareGeneration_;
    fnd::MainQueue::after(kSpareSeconds, [this, generation] {
        if (generation == spareGeneration_) dropSpare(true);
    });
}

void WebEngine::endPageProcesses() {
    std::vector<_WebKitWebView*> pages;
    for (EngineView* view : views_) pages.push_back(view->webView());
    if (spare_) pages.push_back(spare_);
    const guint terminated = g_signal_lookup("web-process-terminated", WEBKIT_TYPE_WEB_VIEW);
    for (_WebKitWebView* page : pages) {
        // Nobody is told: the program is ending.
        g_signal_handlers_disconnect_matched(page, G_SIGNAL_MATCH_ID, terminated, 0, nullptr, nullptr, nullptr);
        // A kill: a stopped process takes no polite end. Views that share a
        // process end it once.
        webkit_web_view_terminate_web_process(page);
    }
}

void WebEngine::dropSpare(bool endProcess) {
    if (!spare_) return;
    ++spareGeneration_;
    // A process left without pages ends by itself only when it runs: a
    // stopped one would stay, an orphan once the program ends.
    if (endProcess) webkit_web_view_terminate_web_process(spare_);
    gtk_widget_destroy(GTK_WIDGET(spare_));
    g_object_unref(spare_);
    spare_ = nullptr;
}

} // namespace web
