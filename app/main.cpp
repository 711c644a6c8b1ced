// harvest: the client, driven from the terminal or from a script.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <malloc.h>
#include <unistd.h>

#include "app/CommandInterpreter.h"
#include "app/ExitSignals.h"
#include "app/Options.h"
#include "app/ScriptRunner.h"
#include "app/ServiceHost.h"
#include "app/TerminalSession.h"
#include "app/window/DesktopWindow.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ProcessEnd.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/ProcessState.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/web/PageProcessRecord.h"

namespace fs = std::filesystem;

namespace {

// The phone's photo library holds one picture of our own to choose from.
void addSamplePhoto() {
    const std::string sample = fnd::Bundle::mainBundle()->pathForResource("photos/avatar_sample.png");
    const std::string target =
        fnd::FileManager::join(ui::ImagePickerController::photoLibraryDirectory(), "avatar_sample.png");
    if (!sample.empty() && !fnd::FileManager::fileExists(target)) fnd::FileManager::copyItem(sample, target);
}

} // namespace

// libcurl's RTMP and LDAP libraries bring GnuTLS, whose load sets itself up
// (its ciphers, its configuration file, PKCS#11: about 1 MB of pages) though
// TLS here goes through OpenSSL. GnuTLS skips that set-up when the program
// defines this; its users in this process (those two libraries, GIO's TLS
// module for the web engine's certificates) set it up themselves first.
extern "C" __attribute__((visibility("default"))) int _gnutls_global_init_skip() { return 1; }

int main(int argc, char** argv) {
    // One heap for all threads: the stand-in's, the network's and the
    // workers' would each start an arena of their own, in fresh pages, for
    // the little they allocate; the client's own work is on the main thread.
    mallopt(M_ARENA_MAX, 1);
    std::string error;
    auto options = app::Options::parse(argc, argv, error);
    if (!options) {
        std::cerr << "harvest: " << error << "\n" << app::Options::usage();
        return 2;
    }
    if (options->help) {
        std::cout << app::Options::usage();
        return 0;
    }
    const bool script = !options->script.empty();
    std::error_code ec;

    // A script gets a fresh sandbox (unless one is given), the virtual clock and fixed time zone.
    std::string sandbox = options->sandbox;
    std::string logFile;  // interactive runs: where the system log goes
    std::string tempSandbox;
    if (script) {
        if (!fs::is_regular_file(options->script, ec)) {
            std::cout << "harvest: cannot read the script " << options->script << "\n";
            return 2;
        }
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        if (sandbox.empty()) {
            std::string tmpl = (fs::temp_directory_path() / "harvest-script-XXXXXX").string();
            if (!mkdtemp(tmpl.data())) {
                std::cerr << "harvest: cannot make a sandbox\n";
                return 2;
            }
            sandbox = tempSandbox = tmpl;
        } else if (!app::Options::makeSandbox(sandbox, error)) {  // kept after: a later run is a second start
            std::cerr << "harvest: " << error << "\n";
            return 2;
        }
        fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
        fnd::Log::setDestination({}, options->logToStderr(), error);
    } else {
        if (sandbox.empty()) sandbox = app::Options::defaultSandbox();
        logFile = app::Options::logFile(sandbox);
        if (!app::Options::makeSandbox(sandbox, error)) {
            std::cerr << "harvest: " << error << "\n";
            return 2;
        }
        fnd::Clock::shared().useReal();
        // The terminal shows the screen; the system log goes to a file, as on the phone.
        if (!fnd::Log::setDestination(app::Options::logFile(sandbox), options->logToStderr(), error)) {
            std::cerr << "harvest: " << error << "\n";
            logFile.clear();
        }
    }
    fnd::Sandbox::setHome(sandbox);
    // A run of this sandbox that was killed may have left page processes.
    web::PageProcessRecord::endLeftBehind();
    addSamplePhoto();
    gfx::Screen::main()->setSize({options->screenWidth, options->screenHeight});
    if (!options->snapshots.empty()) fs::create_directories(options->snapshots, ec);

    int status = 0;
    {
        app::ExitSignals signals;
        app::ServiceHost host;
        if (!host.start(options->serviceURL, error, options->caFile)) {
            std::cerr << "harvest: " << error << "\n";
            return 1;
        }
        if (!script || options->logToStderr()) host.logRequests();
        if (!script) {
            std::cout << "harvest: sandbox " << sandbox << "\n"
                      << "harvest: service " << host.apiBase() << (host.embedded() ? " (embedded stand-in)" : "")
                      << "\n"
                      << "harvest: log " << (logFile.empty() ? std::string("stderr (no file)") : logFile)
                      << (options->logToStderr() && !logFile.empty() ? " (and stderr)" : "") << "\n";
        }
        app::CommandInterpreter interpreter(&host, script);
        if (script) {
            status = app::runScript(interpreter, options->script, std::cout, options->snapshots, options->checkFit);
        } else if (options->window) {
            // The terminal's commands still work while the window is open.
            app::TerminalSession session(interpreter, STDIN_FILENO, std::cout, options->snapshots,
                                         isatty(STDIN_FILENO));
            app::DesktopWindow window(interpreter, std::cout, options->scale, options->snapshots, host.apiBase());
            if (!window.open(error)) {
                std::cerr << "harvest: " << error << "\n";
                return 1;
            }
            std::cout << "harvest: " << window.describe() << "\n" << std::flush;
            window.setCloseHandler([&session] { session.quit(); });
            session.setCommands([&window](const std::vector<std::string>& words) { return window.command(words); });
            session.setQuitsAtEndOfInput(false);
            // The screen changes only where the window draws it anew.
            session.watchOnDemand();
            window.setDrawnHandler([&session] { session.screenMayHaveChanged(); });
            status = session.run();
            // The way out while the window and its pages are still there.
            interpreter.leave();
        } else {
            status = app::runTerminal(interpreter, STDIN_FILENO, std::cout, options->snapshots, isatty(STDIN_FILENO));
        }
        interpreter.leave();
        std::cout << std::flush;
        // From here on only the teardown: idle workers and memory are left to the kernel.
        fnd::setProcessEnding();
        // Shared instances go while the main run loop they use still exists.
        harness::resetProcessState();
    }
    if (!tempSandbox.empty()) fs::remove_all(tempSandbox, ec);
    return app::ExitSignals::exitStatus(status);
}
