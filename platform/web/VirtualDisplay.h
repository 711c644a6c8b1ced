#pragma once

#include <string>
#include <sys/types.h>

namespace web {

// A private X display (Xvfb) for a process that has none: started on demand,
// ended with the process (or by stop()). The server dies with its parent even
// when the parent is killed.
class VirtualDisplay {
public:
    // A screen of `width` x `height` pixels.
    explicit VirtualDisplay(int width = 1280, int height = 1024) : width_(width), height_(height) {}
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server and waits until it accepts clients; false (with the
    // reason in error()) when Xvfb is missing or does not come up in time.
    bool start();
    void stop();
    bool running() const { return pid_ > 0; }
    // ":N" once started.
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    int width_, height_;
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

} // namespace web
