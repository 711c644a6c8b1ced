#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandInterpreter.h"
#include "app/ServiceHost.h"
#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Config.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HTTPClient.h"
#include "platform/testing/ProcessState.h"
#include "platform/testing/UIDriver.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/UserAgent.h"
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

// The bare engine kept running, one opening of the page's bytes on each ask,
// so that its openings take turns with the client's.
class BareOpenings {
public:
    // Starts it and waits for its warm-up opening; false when it cannot run.
    bool start(const std::string& request) {
        int ask[2], answer[2];
        if (pipe(ask) != 0) return false;
        if (pipe(answer) != 0) {
            close(ask[0]);
            close(ask[1]);
            return false;
        }
        const std::string program = barePageProgram();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ask[0], STDIN_FILENO);
            dup2(answer[1], STDOUT_FILENO);
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDERR_FILENO);
            for (int fd : {ask[0], ask[1], answer[0], answer[1]}) close(fd);
            execl(program.c_str(), program.c_str(), "--fetch", request.c_str(), "-", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ask[0]);
        close(answer[1]);
        asks_ = fdopen(ask[1], "w");
        answers_ = fdopen(answer[0], "r");
        if (pid_ < 0 || !asks_ || !answers_) return false;
        char line[32] = {};
        return std::fgets(line, sizeof line, answers_) && std::string(line) == "first\n";
    }
    // One opening's milliseconds, as the bare program measured it; 0 on failure.
    double open() {
        double ms = 0;
        if (!asks_ || std::fputs("\n", asks_) < 0 || std::fflush(asks_) != 0) return 0;
        char line[64] = {};
        if (!std::fgets(line, sizeof line, answers_) || std::sscanf(line, "ms=%lf", &ms) != 1) return 0;
        return ms;
    }
    ~BareOpenings() {
        if (asks_) std::fclose(asks_);  // its end of input ends it
        if (answers_) std::fclose(answers_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    FILE* asks_ = nullptr;
    FILE* answers_ = nullptr;
};

// The bare engine's first page, from its program's start to the first
// opening's pixels (its libraries, toolkit, context and processes), in
// seconds; 0 when it cannot run. With `ownDisplay`, it starts from no
// display as the client does: a private one is started first, in the time.
double bareFirstPage(const std::string& request, bool ownDisplay) {
    std::unique_ptr<web::VirtualDisplay> display;
    std::string command;
    FILE* out = nullptr;
    bool shown = false;
    const double seconds = bench::secondsOf([&] {
        if (ownDisplay) {
            display = std::make_unique<web::VirtualDisplay>();
            if (!display->start()) return;
            command = "DISPLAY='" + display->name() + "' ";
        }
        command += "'" + barePageProgram() + "' --fetch '" + request + "' 0 2>/dev/null";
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

// One opening from the tap on the product to the pay page's pixels and texts,
// as the bare engine's opening ends with its page's pixels in memory: the tap
// (the command ends with the page loaded, its texts and pixels fetched), the
// texts checked, every shown page holding its pixels. The stages' seconds
// are added to `stages` (tap, read).
bool openPayPage(Client& client, double stages[2]) {
    bool ok = true;
    stages[0] += bench::secondsOf([&] { ok = client.run("tap-at 187 266"); });
    if (ok) stages[1] += bench::secondsOf([&] { ok = client.run("expect \"产品购买\""); });
    const auto pages = web::EnginePageView::shownViews();
    return ok && !pages.empty() &&
           std::all_of(pages.begin(), pages.end(), [](const auto& page) { return page->hasPixels(); });
}

void reportStages(benchmark::State& state, const double stages[2], double runs) {
    const char* names[] = {"tap_ms", "read_ms"};
    for (int i = 0; i < 2; ++i) state.counters[names[i]] = runs > 0 ? stages[i] / runs * 1e3 : 0;
}

// Back on the wealth list with the page gone (outside the timing).
bool leavePage(Client& client) { return client.run("back") && client.run("wait 1") && client.run("expect-not \"产品购买\""); }

// The cookies a request to `url` carries (the client's and the engine's
// store are one), in Set-Cookie form.
std::vector<std::string> cookiesFor(const std::string& url) {
    std::vector<std::string> lines;
    for (const auto& c : net::CookieStore::shared()->cookiesForURL(url)) {
        std::string line = c.name + "=" + c.value + "; Path=" + c.path;
        if (c.domain.starts_with(".")) line += "; Domain=" + c.domain;
        if (c.secure) line += "; Secure";
        if (c.httpOnly) line += "; HttpOnly";
        lines.push_back(std::move(line));
    }
    return lines;
}

// The pay page's request as the host makes it for this session, for the
// bare engine to fetch the same way (bench/BarePage.c --fetch): its address
// and header fields, the engine's user agent, the cookies it carries and
// the stand-in's certificate, in `file` (the certificate beside it).
bool saveRequest(const std::string& file) {
    auto page = std::dynamic_pointer_cast<QVMBaseWebViewController>(harness::UIDriver::topViewController());
    if (!page) return false;
    net::HTTPRequest request = page->doWithHeader();
    // The stand-in serves it to this session (checked here: the bare engine
    // says nothing of a failed load).
    std::optional<std::string> body;
    auto task = net::HTTPClient::shared()->send(
        request, [&](const net::HTTPResponse& response, const std::optional<fnd::Error>& error) {
            body = error ? std::string() : response.body;
        });
    fnd::RunLoop::main().runUntil([&] { return body.has_value(); }, 10);
    if (!body || body->empty()) return false;
    const std::string ca = file + ".pem";
    std::string text = "url " + request.url + "\n";
    for (const auto& [name, value] : request.headers.fields()) text += "header " + name + ": " + value + "\n";
    text += "agent " + web::userAgent() + "\n";
    for (const auto& cookie : cookiesFor(request.url)) text += "cookie " + cookie + "\n";
    if (const std::string pem = net::Config::trustedCA(); !pem.empty()) {
        if (!fnd::FileManager::writeFile(ca, pem, 0644, false)) return false;
        text += "ca " + ca + "\n";
    }
    return fnd::FileManager::writeFile(file, text, 0644, false);
}

// A product's pay page opened from the wealth list with the engine running
// (warm), from the tap to its pixels and its texts on the screen, through the
// client's path: the host's session fields and cookies, the scripts it puts
// into the page, the screen read. The reference: the same page in a bare
// view of the same engine (bench/BarePage.c), fetched the same way (from the
// stand-in over HTTPS, with the same header fields and cookies), so the
// ratio is what the client adds; an opening of each in turns, the ratio the
// median pair's.
void BM_PayPageWarmThroughTheApp(benchmark::State& state) {
    Client client;
    if (!client.start()) return state.SkipWithError("the client does not start");
    for (const char* line : kToThePayPage)
        if (!client.run(line)) return state.SkipWithError((std::string("failed: ") + line).c_str());
    const std::string requestFile = client.sandbox + "/pay-page.request";
    if (!saveRequest(requestFile)) return state.SkipWithError("the pay page cannot be fetched");
    if (!leavePage(client)) return state.SkipWithError("the pay page did not go");

    BareOpenings bare;
    if (!bare.start(requestFile)) return state.SkipWithError("the bare engine (harvest-bare-page) did not run");
    // In turns, an opening of each: a load that drifts weighs on both alike.
    double subject = 0, reference = 0, done = 0, stages[2] = {};
    std::vector<double> ratios;
    for (auto _ : state) {
        bool ok = true;
        const double seconds = bench::secondsOf([&] { ok = openPayPage(client, stages); });
        if (!ok) return state.SkipWithError("the pay page did not show");
        if (!leavePage(client)) return state.SkipWithError("the pay page did not go");
        const double bareSeconds = bare.open() / 1e3;
        if (bareSeconds <= 0) return state.SkipWithError("the bare engine (harvest-bare-page) stopped");
        subject += seconds;
        reference += bareSeconds;
        ratios.push_back(seconds / bareSeconds);
        ++done;
    }
    bench::reportRatio(state, subject, reference, done);
    // The median pair: one opening stalled by the machine does not decide it.
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.empty())
        state.counters["ratio"] = (ratios[(ratios.size() - 1) / 2] + ratios[ratios.size() / 2]) / 2;
    reportStages(state, stages, done);
}
BENCHMARK(BM_PayPageWarmThroughTheApp)->Iterations(10)->Unit(benchmark::kMillisecond);

// The first page of a launch, the engine's first start: a product's pay page
// from the tap to its pixels and texts through the client's path, against the
// bare engine's first page fetched the same way, from its program's start. One
// opening of each a process (the engine starts once a process; scripts/bench
// takes the median of several processes). Where no display is set, each
// starts from none: the client brings up its private one as it does at its
// first page, and the bare engine's time includes starting one the same way.
void BM_FirstPageThroughTheApp(benchmark::State& state) {
    const char* x = std::getenv("DISPLAY");
    const bool ownDisplay = !x || !*x;
    Client client;
    if (!client.start()) return state.SkipWithError("the client does not start");
    for (const char* line : kLoggedInNoPage)
        if (!client.run(line)) return state.SkipWithError((std::string("failed: ") + line).c_str());
    const std::string requestFile = client.sandbox + "/pay-page.request";
    double subject = 0, stages[2] = {};
    for (auto _ : state) {
        bool ok = true;
        subject = bench::secondsOf([&] { ok = openPayPage(client, stages); });
        if (!ok) return state.SkipWithError("the pay page did not show");
    }
    if (!saveRequest(requestFile)) return state.SkipWithError("the pay page cannot be fetched");
    const double reference = bareFirstPage(requestFile, ownDisplay);
    if (reference <= 0) return state.SkipWithError("the bare engine (harvest-bare-page) did not run");
    bench::reportRatio(state, subject, reference, 1);
    reportStages(state, stages, 1);
    state.counters["start_ms"] = web::WebEngine::shared().startSeconds() * 1e3;
}
BENCHMARK(BM_FirstPageThroughTheApp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
