#pragma once

#include <optional>
#include <string>

namespace app {

// The command line of harvest.
struct Options {
    std::string serviceURL;   // a running service; empty: start the embedded one
    std::string caFile;       // a CA certificate (PEM) to trust for that service
    std::string sandbox;      // empty: a folder under the user's data directory
    std::string script;       // run these commands headless, on the virtual clock
    std::string snapshots;    // a PNG of the screen after each command goes here
    double screenWidth = 375, screenHeight = 667;
    bool checkFit = false;    // a script also checks that each screen it shows fits
    bool window = false;      // show the screen in a desktop window as well
    bool log = false;         // the system log goes to stderr as well (also with HARVEST_LOG set)
    int scale = 0;            // the window's pixels per point; 0: 2 where the desktop has room
    bool help = false;

    // Nullopt (with the reason in `error`) for a line it cannot read.
    static std::optional<Options> parse(int argc, const char* const* argv, std::string& error);
    static const char* usage();
    // $XDG_DATA_HOME/harvest/sandbox, else ~/.local/share/harvest/sandbox.
    static std::string defaultSandbox();
    // Makes the sandbox folder when it is missing; false, with what is wrong
    // in `error`, when it cannot be made or written to.
    static bool makeSandbox(const std::string& dir, std::string& error);
    // Where an interactive run keeps the system log, in its sandbox.
    static std::string logFile(const std::string& sandbox);
    // --log, or HARVEST_LOG set in the environment.
    bool logToStderr() const;
};

} // namespace app
