#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct _WebKitWebContext;
struct _WebKitWebView;

namespace fnd {
class Timer;
}

namespace web {

class EngineView;
class VirtualDisplay;

// The process's web engine (WebKitGTK): started by the first engine-backed
// web view, never before, so a launch that shows no page pays nothing. Its
// main context is driven from the main run loop. With no display set it
// brings up a private virtual one. Main thread only.
class WebEngine {
public:
    static WebEngine& shared();

    // Debug builds stop when the toolkit or the engine is touched off the
    // thread that started the engine (the main one).
    static void checkThread();
    // Whether this is the thread that started the engine.
    static bool onEngineThread();

    // Turns the engine's events until done() holds or `seconds` of real
    // time are up (done() is asked before each turn).
    static void runEvents(const std::function<bool()>& done, double seconds);

    // Idempotent; false (reason in error()) when the engine cannot run here.
    bool start();
    bool running() const { return started_; }
    const std::string& error() const { return error_; }
    // Real seconds the first start() took (display, toolkit, engine context).
    double startSeconds() const { return startSeconds_; }

    _WebKitWebContext* context() const { return context_; }

    // The web-process extension that keeps session fields on their origin
    // (next to the program, or $HARVEST_WEB_EXTENSIONS_DIR). Without it no
    // load may carry session fields. A new folder serves page processes
    // started from now on.
    static constexpr const char* kExtensionFile = "harvest-web-extension.so";
    void setExtensionsDirectory(const std::string& dir);
    const std::string& extensionsDirectory() const { return extensionsDir_; }
    bool sessionExtensionReady() const;
    // Says once per folder, in the log, that the extension is missing there
    // and how to get it.
    void reportMissingExtension();

    // Live engine-backed views. A new view shares the page process of a live
    // one: no process to start when a page opens from another. While any
    // lives, one timer asks the shown pages whether they answer
    // (EngineView::askShownPages).
    void viewCreated(EngineView* view);
    // Before the view goes. The last one leaves its page process to a hidden
    // spare for kSpareSeconds, so a page opened soon after starts at once;
    // then the engine ends the process, whatever its state. One whose page
    // does not answer leaves no spare (its process is ended already).
    void viewDestroying(EngineView* view, bool answers = true);
    const std::vector<EngineView*>& views() const { return views_; }
    size_t viewCount() const { return views_.size(); }
    // With no view nor spare: starts the engine's network process and a page
    // process for the view about to be made, so that they start side by
    // side and beside its making rather than one after the other at its load.
    void startProcesses();
    // A live view (or the spare) whose page process a new view can share.
    _WebKitWebView* anyView() const;
    bool hasSpare() const { return spare_ != nullptr; }

    static constexpr double kSpareSeconds = 5;

private:
    WebEngine();
    ~WebEngine();

    bool started_ = false;
    bool failed_ = false;
    std::string error_;
    std::string extensionsDir_;
    double startSeconds_ = 0;
    _WebKitWebContext* context_ = nullptr;
    std::unique_ptr<VirtualDisplay> display_;
    void dropSpare(bool endProcess = false);

    // Ends the page process of every live view and of the spare, telling
    // none of them: as the program ends.
    void endPageProcesses();

    std::vector<EngineView*> views_;
    std::shared_ptr<fnd::Timer> askTimer_;
    _WebKitWebView* spare_ = nullptr;
    uint64_t spareGeneration_ = 0;
};

} // namespace web
