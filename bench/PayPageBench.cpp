#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandInterpreter.h"
#include "app/ServiceHost.h"
#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/ProcessState.h"
#include "platform/testing/UIDriver.h"
#include "platform/web/VirtualDisplay.h"
#include "platform/web/WebEngine.h"
#include "shell/web/QVMBaseWebViewController.h"

namespace fs = std::filesystem;

namespace {

// The bare engine (bench/BarePage.c), next to this program.
std::string barePageProgram() {
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "harvest-bare-page").string();
}

// The bare engine's mean opening of the page's bytes, in seconds (0 when it
// cannot run). It inherits the display the client's engine brought up.
double bareOpening(const std::string& file, const std::string& base, int runs) {
    const std::string command =
        "'" + barePageProgram() + "' '" + file + "' '" + base + "' " + std::to_string(runs) + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return 0;
    double ms = 0;
    if (std::fscanf(out, "first ms=%lf", &ms) != 1) ms = 0;
    pclose(out);
    return ms / 1e3;
}

// The bare engine's first page, from its program's start to the first
// opening's pixels (its libraries, toolkit, context and processes), in
// seconds; 0 when it cannot run.
double bareFirstPage(const std::string& file, const std::string& base) {
    const std::string command = "'" + barePageProgram() + "' '" + file + "' '" + base + "' 0 2>/dev/null";
    FILE* out = nullptr;
    bool shown = false;
    const double seconds = bench::secondsOf([&] {
        out = popen(command.c_str(), "r");
        char line[16] = {};
        shown = out && std::fgets(line, sizeof line, out) && std::string(line) == "first\n";
    });
    if (out) pclose(out);
    return shown ? seconds : 0;
}

// The client as `harvest --script` runs it: its own sandbox, the embedded
// stand-in, the virtual clock.
struct Client {
    std::string sandbox;
    app::ServiceHost host;
    std::unique_ptr<app::CommandInterpreter> commands;

    bool start() {
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        std::string tmpl = (fs::temp_directory_path() / "harvest-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        sandbox = tmpl;
        fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
        fnd::Log::setSink([](const std::string&) {});
        fnd::Sandbox::setHome(sandbox);
        gfx::Screen::main()->setSize({375, 667});
        std::string error;
        if (!host.start({}, error)) return false;
        commands = std::make_unique<app::CommandInterpreter>(&host, true);
        return true;
    }
    bool run(const std::string& line) { return commands->run(line).ok(); }
    ~Client() {
        commands.reset();
        harness::resetProcessState();
        std::error_code ec;
        if (!sandbox.empty()) fs::remove_all(sandbox, ec);
    }
};

// Through the guide pages to the wealth list, the first product's pay page
// after logging in on the way (the engine's first start), and back.
const char* const kToThePayPage[] = {
    "launch", "swipe left", "swipe left", "swipe left", "tap-image \"guide_4\"", "wait 1", "tap-image \"ad_close\"",
    "wait 1", "tap-at 187 300", "wait 1", "tab 1", "wait 1", "tap-at 187 266", "wait 1", "type \"#1\" \"harvest\"",
    "type \"#2\" \"abc123456\"", "tap \"登录\"", "wait 1", "tap \"跳过\"", "wait 1", "expect \"产品购买\"",
};

// Logged in from the "mine" tab and back on the wealth list: no page opened yet.
const char* const kLoggedInNoPage[] = {
    "launch", "swipe left", "swipe left", "swipe left", "tap-image \"guide_4\"", "wait 1", "tap-image \"ad_close\"",
    "wait 1", "tap-at 187 300", "wait 1", "tab 3", "tap-at 187 300", "wait 1", "tap \"登录/注册\"", "wait 1",
    "type \"#1\" \"harvest\"", "type \"#2\" \"abc123456\"", "tap \"登录\"", "wait 1", "tap \"跳过\"", "wait 1",
    "tab 1", "wait 1",
};

// The page's bytes as the stand-in serves them to this session, in a file.
bool savePage(const std::string& file, std::string& url) {
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(harness::UIDriver::topViewController());
    if (!page) return false;
    net::HTTPRequest request = page->doWithHeader();
    url = request.url;
    std::optional<std::string> body;
    auto task = net::HTTPClient::shared()->send(
        request, [&](const net::HTTPResponse& response, const std::optional<fnd::Error>& error) {
            body = error ? std::string() : response.body;
        });
    fnd::RunLoop::main().runUntil([&] { return body.has_value(); }, 10);
    return body && !body->empty() && fnd::FileManager::writeFile(file, *body, 0644, false);
}

// A product's pay page opened from the wealth list with the engine running
// (warm), from the tap to its pixels and its texts on the screen, through the
// client's path: the host's session fields and cookies, the scripts it puts
// into the page, the screen read. The reference: the same page's bytes in a
// bare view of the same engine (bench/BarePage.c), before and after.
void BM_PayPageWarmThroughTheApp(benchmark::State& state) {
    Client client;
    if (!client.start()) return state.SkipWithError("the client does not start");
    for (const char* line : kToThePayPage)
        if (!client.run(line)) return state.SkipWithError((std::string("failed: ") + line).c_str());
    const std::string pageFile = client.sandbox + "/pay-page.html", picture = client.sandbox + "/pay-page.png";
    std::string url;
    if (!savePage(pageFile, url)) return state.SkipWithError("the pay page cannot be fetched");
    client.run("back");
    client.run("wait 1");

    const int runs = static_cast<int>(state.max_iterations);
    double subject = 0, done = 0;
    double reference = bareOpening(pageFile, url, (runs + 1) / 2) * ((runs + 1) / 2);
    for (auto _ : state) {
        bool ok = true;
        subject += bench::secondsOf([&] {
            ok = client.run("tap-at 187 266") && client.run("wait 1") && client.run("expect \"产品购买\"") &&
                 app::CommandInterpreter::snapshotScreen(picture);
        });
        if (!ok) return state.SkipWithError("the pay page did not show");
        client.run("back");
        client.run("wait 1");
        ++done;
    }
    reference += bareOpening(pageFile, url, runs / 2) * (runs / 2);
    if (reference <= 0) return state.SkipWithError("the bare engine (harvest-bare-page) did not run");
    bench::reportRatio(state, subject, reference, done);
}
BENCHMARK(BM_PayPageWarmThroughTheApp)->Iterations(10)->Unit(benchmark::kMillisecond);

// The first page of a launch, the engine's first start: a product's pay page
// from the tap to its pixels and texts through the client's path, against the
// bare engine's first page on the same bytes from its program's start. One
// opening a process (the engine starts once); the bare one twice after it.
// Both on a display that is already up, as a phone's is: the private one the
// client would bring up is started here first.
void BM_FirstPageThroughTheApp(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    if (!x || !*x) {
        // Kept to the process's end, as the engine's own would be: the engine outlives this case.
        auto* display = new web::VirtualDisplay();
        if (!display->start()) return state.SkipWithError(("no display: " + display->error()).c_str());
        setenv("DISPLAY", display->name().c_str(), 1);
    }
    Client client;
    if (!client.start()) return state.SkipWithError("the client does not start");
    for (const char* line : kLoggedInNoPage)
        if (!client.run(line)) return state.SkipWithError((std::string("failed: ") + line).c_str());
    const std::string pageFile = client.sandbox + "/pay-page.html", picture = client.sandbox + "/pay-page.png";
    double subject = 0;
    for (auto _ : state) {
        bool ok = true;
        subject = bench::secondsOf([&] {
            ok = client.run("tap-at 187 266") && client.run("wait 1") && client.run("expect \"产品购买\"") &&
                 app::CommandInterpreter::snapshotScreen(picture);
        });
        if (!ok) return state.SkipWithError("the pay page did not show");
    }
    std::string url;
    if (!savePage(pageFile, url)) return state.SkipWithError("the pay page cannot be fetched");
    double reference = 0;
    for (int i = 0; i < 2; ++i) {
        const double bare = bareFirstPage(pageFile, url);
        if (bare <= 0) return state.SkipWithError("the bare engine (harvest-bare-page) did not run");
        reference += bare / 2;
    }
    bench::reportRatio(state, subject, reference, 1);
    state.counters["start_ms"] = web::WebEngine::shared().startSeconds() * 1e3;
}
BENCHMARK(BM_FirstPageThroughTheApp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
