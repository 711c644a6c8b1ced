/*
 * Reads harvest's command line into an Options value and supplies the helpers around it: the usage
 * text, the default sandbox path, making a sandbox whose write permission is checked, the log file
 * path and the stderr-logging switch. parse() takes the options left to right, then trims and
 * validates the service URL and cross-checks the options that depend on one another, so each check
 * sees the whole line.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "platform/net/URLParts.h"

namespace app {

const char* Options::usage() {
    return "usage: harvest [--service URL [--ca FILE]] [--sandbox DIR] [--screen WxH] [--snapshots DIR]\n"
           "               [--script FILE [--check-fit]] [--window [--scale 1|2]] [--log]\n"
           "  --service URL    talk to a running stand-in service (default: start one on loopback)\n"
           "  --ca FILE        trust this CA certificate (PEM) for it, as harvest-service prints it;\n"
           "                   the setting \"net.trustedCAPath\" does the same\n"
           "  --sandbox DIR    the app's home folder (default: under the user's data directory;\n"
           "                   a script run uses a fresh one unless DIR is given)\n"
           "  --screen WxH     screen size in points (375x667, 320x480, 320x568, 414x736)\n"
           "  --snapshots DIR  write a PNG of the screen after each command\n"
           "  --script FILE    run the commands of FILE headless on the virtual clock;\n"
           "                   exit 0 when every expectation holds, 1 at the first that fails,\n"
           "                   2 when the script cannot be read or the sandbox cannot be used\n"
           "  --check-fit      with --script: at each snapshot and expect-screen, and at the end,\n"
           "                   fail on a label whose text is cut or a view over an edge\n"
           "  --window         show the screen in a desktop window: the mouse is a finger, the\n"
           "                   keyboard types; right button or Ctrl+B/N/K/S/Q for background,\n"
           "                   push, camera, snapshot, quit (a private display when none is set)\n"
           "  --scale 1|2      the window's pixels per point (default 2 where the desktop has room)\n"
           "  --log            the system log (the app's debug lines, the embedded stand-in's\n"
           "                   requests) goes to stderr as well; HARVEST_LOG=1 does the same.\n"
           "                   Otherwise a terminal or window run keeps it in SANDBOX/Logs/harvest.log\n"
           "                   (at most 4 MiB, then harvest.log.1) and a script run drops it\n"
           "Commands are read from the terminal otherwise (with --window too); type 'help' for the list.\n";
}

std::string Options::defaultSandbox() {
    // XDG_DATA_HOME wins when set and non-empty, and an empty value falls through to HOME; with
    // HOME=/home/u the result is /home/u/.local/share/harvest/sandbox, and with neither set it is
    // /tmp/harvest/sandbox.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg) base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.local/share";
    else base = "/tmp";
    return base + "/harvest/sandbox";
}

bool Options::makeSandbox(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string what = "the sandbox " + dir;
    // A path that exists but is not a folder gets its own message rather than a failure from
    // create_directories.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
        error = what + " is a file, not a folder";
        return false;
    }
    // create_directories returns false both when the folder already exists and when it fails, so
    // only a set error code counts as failure.
    if (!fs::create_directories(dir, ec) && ec) {
        error = what + " cannot be made: " + ec.message();
        return false;
    }
    // Write and search permission are both needed to make files inside the folder; access() sets
    // errno, which strerror turns into the reason.
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        error = what + " is not writable (" + std::strerror(errno) + "): give a folder of your own with --sandbox DIR";
        return false;
    }
    return true;
}

std::string Options::logFile(const std::string& sandbox) { return sandbox + "/Logs/harvest.log"; }

bool Options::logToStderr() const {
    const char* env = std::getenv("HARVEST_LOG");
    // Any non-empty HARVEST_LOG other than "0" turns logging on, so HARVEST_LOG=0 and an empty
    // value leave it off.
    return log || (env && *env && std::string(env) != "0");
}

std::optional<Options> Options::parse(int argc, const char* const* argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it; at the end of the
        // line it names the option in the error and fails.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--service") { if (!value(o.serviceURL)) return std::nullopt; }
        else if (arg == "--ca") { if (!value(o.caFile)) return std::nullopt; }
        else if (arg == "--sandbox") { if (!value(o.sandbox)) return std::nullopt; }
        else if (arg == "--script") { if (!value(o.script)) return std::nullopt; }
        else if (arg == "--snapshots") { if (!value(o.snapshots)) return std::nullopt; }
        else if (arg == "--check-fit") o.checkFit = true;
        else if (arg == "--window") o.window = true;
        else if (arg == "--log") o.log = true;
        else if (arg == "--scale") {
            if (!value(v)) return std::nullopt;
            if (v != "1" && v != "2") {
                error = "--scale wants 1 or 2";
                return std::nullopt;
            }
            // v is "1" or "2" here, so its digit minus '0' gives 1 or 2.
            o.scale = v[0] - '0';
        }
        else if (arg == "--screen") {
            if (!value(v)) return std::nullopt;
            auto x = v.find('x');
            char* end = nullptr;
            // A side that strtod cannot read becomes 0 and is then refused by the range check;
            // "375x667" gives 375 and 667, while "375" with no x gives 0 and 0.
            double w = x == std::string::npos ? 0 : std::strtod(v.substr(0, x).c_str(), &end);
            double h = x == std::string::npos ? 0 : std::strtod(v.substr(x + 1).c_str(), &end);
            // The width must lie in 100..2000 and the height in 100..4000 points.
            if (w < 100 || h < 100 || w > 2000 || h > 4000) {
                error = "--screen wants WxH, as 375x667";
                return std::nullopt;
            }
            o.screenWidth = w;
            o.screenHeight = h;
        } else {
            error = "unknown option " + arg;
            return std::nullopt;
        }
    }
    // One trailing slash is dropped before validation, so the stored base has no final slash.
    if (!o.serviceURL.empty() && o.serviceURL.back() == '/') o.serviceURL.pop_back();
    if (!o.serviceURL.empty()) {
        const auto url = net::URLParts::parse(o.serviceURL);
        if (!url.valid || (url.scheme != "http" && url.scheme != "https")) {
            error = "--service wants the service's address, as https://127.0.0.1:8443 (not \"" + o.serviceURL + "\")";
            return std::nullopt;
        }
    }
    // These checks run after the loop, so the options' order on the line does not matter: --scale
    // given before --window is accepted.
    if (o.window && !o.script.empty()) {
        error = "--window is for the interactive client, not with --script";
        return std::nullopt;
    }
    if (o.scale && !o.window) {
        error = "--scale goes with --window";
        return std::nullopt;
    }
    if (!o.caFile.empty() && o.serviceURL.empty()) {
        error = "--ca goes with --service (the embedded stand-in is trusted already)";
        return std::nullopt;
    }
    return o;
}

} // namespace app
