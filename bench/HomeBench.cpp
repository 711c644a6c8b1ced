// The home load and the message centre. A home load with its five requests
// delayed 100 to 300 ms on the stand-in ends with the slowest of them, not
// their sum, and rebuilds the table once: the reference is the same five
// requests sent at once through the bare platform client to the same
// stand-in, until the last answer ("ratio": load time over that; "over_ms":
// their difference; "rebuilds": per load). Opening the message centre over 500
// stored notices against 50 ("ratio": cost per notice of the large over the
// small; rows are measured with one sizing cell).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "core/network/QVMConfig.h"
#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "mine/messages/QVMMessageViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Settings.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/ui/TableView.h"
#include "products/home/QVMHomeHandler.h"
#include "service/Service.h"

namespace {

namespace fs = std::filesystem;

// The stand-in on loopback with the client's API and static bases, a fresh
// sandbox and the real clock; logs go nowhere.
struct HomeStage {
    std::unique_ptr<svc::Service> service;
    std::string sandbox;

    HomeStage() {
        sandbox = (fs::temp_directory_path() / "harvest-bench-home").string();
        fs::remove_all(sandbox);
        fs::create_directories(sandbox + "/Documents");
        fnd::Sandbox::setHome(sandbox);
        fnd::Clock::shared().useReal();
        fnd::Registry::shared().reset();
        service = std::make_unique<svc::Service>();
        service->start();
        net::Config config;
        config.trustedCAPEM = service->caCertificatePEM();
        net::Config::set(config);
        fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, service->apiBase());
        fnd::Settings::shared()->setString(QVMConfig::kStaticBaseKey, service->staticBase());
        fnd::Log::setSink([](const std::string&) {});
    }
    ~HomeStage() {
        fnd::GlobalQueue::drain();
        fnd::Log::setSink(nullptr);
        fnd::Registry::shared().reset();
        service.reset();
        net::Config::set({});
        std::error_code ec;
        fs::remove_all(sandbox, ec);
    }
};

// The home page's requests and their delays on the stand-in.
struct Delayed {
    const char* path;
    double seconds;
    bool onStaticHost;
};
constexpr Delayed kDelayed[] = {
    {"/mapi/tpk/appAdvert/queryAdvert", 0.1, false},
    {"/cms/notice/homepageList", 0.15, false},
    {"/cms/notice/historyList", 0.2, false},
    {"/zoq/static/app/config/fn/fn_detail_config.json", 0.25, true},
    {"/mapi/fjq/fund/hotProduct", 0.3, false},
};

// The five sent at once through the bare client, until the last answer.
double bareFiveSeconds(net::HTTPClient& client) {
    return bench::secondsOf([&] {
        int left = 0;
        std::vector<std::shared_ptr<net::HTTPTask>> tasks;
        for (const Delayed& d : kDelayed) {
            ++left;
            auto done = [&left](const net::HTTPResponse&, const std::optional<fnd::Error>&) { --left; };
            if (d.onStaticHost) {
                net::HTTPRequest request;
                request.url = QVMConfig::staticURL(d.path);
                tasks.push_back(client.send(request, done));
            } else {
                tasks.push_back(client.postForm(QVMConfig::apiURL(d.path), {}, {}, done));
            }
        }
        fnd::RunLoop::main().runUntil([&] { return left == 0; }, 10);
    });
}

void BM_HomeLoadWithDelayedRequests(benchmark::State& state) {
    HomeStage stage;
    auto& hooks = stage.service->state();
    for (const Delayed& d : kDelayed) hooks.delayPath(d.path, d.seconds);
    auto bare = net::HTTPClient::create();
    auto handler = QVMHomeHandler::create();
    int loaded = 0;
    handler->setLoadFinishedBlock([&loaded](const nlohmann::json&, const nlohmann::json&) { ++loaded; });
    // The first load opens the connections.
    handler->requestHomeNetwork();
    fnd::RunLoop::main().runUntil([&] { return loaded == 1; }, 10);
    bareFiveSeconds(*bare);
    double seconds = 0, reference = 0;
    int loads = 0;
    for (auto _ : state) {
        const int target = loaded + 1;
        seconds += bench::secondsOf([&] {
            handler->requestHomeNetwork();
            fnd::RunLoop::main().runUntil([&] { return loaded >= target; }, 10);
        });
        reference += bareFiveSeconds(*bare);
        ++loads;
    }
    bench::reportRatio(state, seconds, reference, loads);
    state.counters["over_ms"] = loads > 0 ? (seconds - reference) / loads * 1e3 : 0;
    state.counters["rebuilds"] = loads > 0 ? static_cast<double>(loaded - 1) / loads : 0;
}
BENCHMARK(BM_HomeLoadWithDelayedRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void storeNotices(int count) {
    QVMSqliteManager::Notices notices;
    for (int i = 0; i < count; ++i)
        notices.push_back(QVMNoticeModel::fromJSON(
            {{"id", i + 1},
             {"title",
              i % 3 ? "禾澜通平台公告 " + std::to_string(i)
                    : "关于禾澜通平台节假日期间申购、赎回与到账时间安排的详细说明，请投资者留意 " + std::to_string(i)},
             {"begintime", 1500000000000LL + i * 1000},
             {"url", "#"}}));
    QVMSqliteManager::sharedManager()->insertAdsWithArray(notices, nullptr);
}

// Loading the screen and laying out its table.
double openMessageCentre() {
    return bench::secondsOf([] {
        auto screen = std::make_shared<QVMMessageViewController>();
        screen->view()->setFrame(ui::Rect(0, 0, 375, 667));
        screen->viewWillAppear(false);
        screen->tableView->layoutIfNeeded();
        benchmark::DoNotOptimize(screen->tableView->contentSize());
    });
}

void BM_MessageCentreOpenGrowth50To500(benchmark::State& state) {
    double large = 0, small = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            HomeStage stage;
            storeNotices(50);
            small += openMessageCentre();
        }
        HomeStage stage;
        storeNotices(500);
        state.ResumeTiming();
        large += openMessageCentre();
    }
    bench::reportGrowth(state, large, small, 500, 50, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_MessageCentreOpenGrowth50To500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
