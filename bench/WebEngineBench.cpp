#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "service/Service.h"

namespace {

constexpr const char* kPage =
    "<html><head><meta charset='utf-8'><title>购买</title></head><body style='font:16px sans-serif'>"
    "<h1>稳健理财 90 天</h1><p>起购金额 1000 元</p><input placeholder='购买金额'><button>确认购买</button>"
    "</body></html>";

struct Stage {
    svc::Service service{[] {
        svc::Service::Options o;
        o.https = false;
        return o;
    }()};
    std::string url;
    Stage() {
        service.route("GET", "/m/bench/page.html",
                      [](const svc::ServiceRequest&) { return svc::ServiceReply::text(kPage, "text/html;charset=UTF-8"); });
        service.start();
        url = service.baseURL() + "/m/bench/page.html";
    }
};

Stage& stage() {
    static Stage* s = new Stage();
    return *s;
}

struct Finish : web::WebViewDelegate {
    void webViewDidFinishLoad(web::WebView&) override { done = true; }
    void didFailLoadWithError(web::WebView&, const fnd::Error&) override { done = failed = true; }
    bool done = false, failed = false;
};

// A view made as a tap opens a page, until its pixels can be taken; the
// part of it until the load finished goes to `loaded`.
double openAndPaint(std::shared_ptr<web::WebView>& keep, double* loaded = nullptr) {
    const std::string url = stage().url;
    const auto start = std::chrono::steady_clock::now();
    return bench::secondsOf([&] {
        keep = web::WebView::create();
        auto finish = std::make_shared<Finish>();
        keep->setDelegate(finish);
        net::HTTPRequest request;
        request.url = url;
        keep->loadRequest(request);
        fnd::RunLoop::main().runUntil([&] { return finish->done; }, 10);
        if (loaded) *loaded = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bool painted = false;
        if (auto* engine = keep->engineView()) engine->snapshot({}, [&](bool) { painted = true; });
        fnd::RunLoop::main().runUntil([&] { return painted; }, 10);
    });
}

// Resident memory of this process and of its engine processes, in MB.
std::pair<double, double> residentMB() {
    auto rss = [](const std::string& pid) {
        std::ifstream in("/proc/" + pid + "/statm");
        long pages = 0, resident = 0;
        in >> pages >> resident;
        return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
    };
    const double self = rss(std::to_string(getpid()));
    double engine = 0;
    if (DIR* dir = opendir("/proc")) {
        while (dirent* e = readdir(dir)) {
            const std::string pid = e->d_name;
            if (pid.empty() || !isdigit(static_cast<unsigned char>(pid[0]))) continue;
            std::ifstream stat("/proc/" + pid + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos || line.find("WebKit") == std::string::npos) continue;
            char state = 0;
            long ppid = 0;
            sscanf(line.c_str() + close + 2, "%c %ld", &state, &ppid);
            if (ppid == getpid()) engine += rss(pid);
        }
        closedir(dir);
    }
    return {self, engine};
}

int engineProcesses() {
    int count = 0;
    if (DIR* dir = opendir("/proc")) {
        while (dirent* e = readdir(dir)) {
            std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
            std::string line;
            if (!std::getline(stat, line) || line.find("(WebKit") == std::string::npos) continue;
            const auto close = line.rfind(')');
            char state = 0;
            long ppid = 0;
            sscanf(line.c_str() + close + 2, "%c %ld", &state, &ppid);
            if (ppid == getpid() && state != 'Z') ++count;
        }
        closedir(dir);
    }
    return count;
}

// The engine's first start with its first page, against a second page once
// it runs. One iteration: the engine starts once per process.
void BM_WebEngineFirstStart(benchmark::State& state) {
    for (auto _ : state) {
        std::shared_ptr<web::WebView> first, second;
        double loaded = 0;
        const double cold = openAndPaint(first, &loaded);
        const double warm = openAndPaint(second);
        bench::reportRatio(state, cold, warm, 1);
        state.counters["load_ms"] = loaded * 1e3;
        state.counters["start_ms"] = web::WebEngine::shared().startSeconds() * 1e3;
    }
}
BENCHMARK(BM_WebEngineFirstStart)->Iterations(1)->Unit(benchmark::kMillisecond);

// Reported beside a page's time (no ratio: a fetch is no page): the same
// page fetched by the HTTP stack alone.
double bareFetchSeconds(net::HTTPClient& client) {
    return bench::secondsOf([&] {
        bool done = false;
        net::HTTPRequest request;
        request.url = stage().url;
        auto task = client.send(request, [&](const net::HTTPResponse&, const std::optional<fnd::Error>&) {
            done = true;
        });
        fnd::RunLoop::main().runUntil([&] { return done; }, 10);
    });
}

// Milliseconds of a page and of its bare fetch, per opening.
void reportPage(benchmark::State& state, double page, double fetch, double runs) {
    state.counters["ms"] = runs > 0 ? page / runs * 1e3 : 0;
    state.counters["fetch_ms"] = runs > 0 ? fetch / runs * 1e3 : 0;
}

// A page in a new view with the engine running (no screen, no tap: the
// engine's part of an opening), from the load to its pixels.
void BM_WebPageToPixelsEngineRunning(benchmark::State& state) {
    std::shared_ptr<web::WebView> warmUp;
    openAndPaint(warmUp);
    warmUp.reset();
    auto client = net::HTTPClient::create();
    double subject = 0, reference = 0, runs = 0, loads = 0;
    for (auto _ : state) {
        std::shared_ptr<web::WebView> view;
        double loaded = 0;
        subject += openAndPaint(view, &loaded);
        loads += loaded;
        const auto memory = residentMB();
        state.counters["self_mb"] = memory.first;
        state.counters["engine_mb"] = memory.second;
        view.reset();
        reference += bareFetchSeconds(*client);
        ++runs;
    }
    reportPage(state, subject, reference, runs);
    state.counters["load_ms"] = runs > 0 ? loads / runs * 1e3 : 0;
    // With no view left, the engine's page processes end (after the spare's time).
    fnd::RunLoop::main().runUntil([] { return engineProcesses() <= 1; }, web::WebEngine::kSpareSeconds + 5);
    state.counters["processes_left"] = engineProcesses();
}
BENCHMARK(BM_WebPageToPixelsEngineRunning)->Iterations(10)->Unit(benchmark::kMillisecond);

// The same with another page already on screen (a page opened from a page):
// the new view shares its page process.
void BM_WebPageFromAPageToPixels(benchmark::State& state) {
    std::shared_ptr<web::WebView> below;
    openAndPaint(below);
    auto client = net::HTTPClient::create();
    double subject = 0, reference = 0, runs = 0;
    for (auto _ : state) {
        std::shared_ptr<web::WebView> view;
        subject += openAndPaint(view);
        view.reset();
        reference += bareFetchSeconds(*client);
        ++runs;
    }
    reportPage(state, subject, reference, runs);
}
BENCHMARK(BM_WebPageFromAPageToPixels)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
