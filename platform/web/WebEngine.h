#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct _WebKitWebContext;

namespace web {

class VirtualDisplay;

// The process's web engine (WebKitGTK): started by the first engine-backed
// web view, never before, so a launch that shows no page pays nothing. Its
// main context is driven from the main run loop. With no display set it
// brings up a private virtual one. Main thread only.
class WebEngine {
public:
    static WebEngine& shared();

    // The engine's threads and main loop must be set up before the script
    // engine (the same library) first runs on its own, or the engine's loads
    // never reach the main loop later. Cheap: no display, no process.
    static void prepareBeforeScripts();

    // Idempotent; false (reason in error()) when the engine cannot run here.
    bool start();
    bool running() const { return started_; }
    const std::string& error() const { return error_; }
    // Real seconds the first start() took (display, toolkit, engine context).
    double startSeconds() const { return startSeconds_; }

    _WebKitWebContext* context() const { return context_; }

    // Live engine-backed views.
    void viewCreated() { ++views_; }
    void viewDestroyed() { if (views_ > 0) --views_; }
    size_t viewCount() const { return views_; }

private:
    WebEngine();
    ~WebEngine();

    bool started_ = false;
    bool failed_ = false;
    std::string error_;
    double startSeconds_ = 0;
    _WebKitWebContext* context_ = nullptr;
    std::unique_ptr<VirtualDisplay> display_;
    size_t views_ = 0;
};

} // namespace web
