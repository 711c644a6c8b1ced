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
    if (std::fscanf(out, "ms=%lf", &ms) != 1) ms = 0;
    pclose(out);
    return ms / 1e3;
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

} // namespace
