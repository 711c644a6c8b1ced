#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "bench/BenchSupport.h"
#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Sandbox.h"

namespace {

namespace fs = std::filesystem;

// A fresh sandbox with an empty notice store.
std::string freshSandbox() {
    fnd::Registry::shared().reset();
    std::string home = (fs::temp_directory_path() / "harvest-notice-bench").string();
    fs::remove_all(home);
    fs::create_directories(home + "/Documents");
    fnd::Sandbox::setHome(home);
    return home;
}

QVMSqliteManager::Notices makeNotices(int count) {
    QVMSqliteManager::Notices notices;
    for (int i = 0; i < count; ++i)
        notices.push_back(QVMNoticeModel::fromJSON({{"id", i + 1},
                                                    {"title", "公告 " + std::to_string(i)},
                                                    {"content", std::string(200, 'x')},
                                                    {"begintime", 1500000000000LL + i * 1000},
                                                    {"url", "https://example.invalid/n/" + std::to_string(i)}}));
    return notices;
}

// Storing a reply of new notices into an empty store: time per notice.
void BM_InsertNotices(benchmark::State& state) {
    const auto notices = makeNotices(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::string home = freshSandbox();
        auto store = QVMSqliteManager::sharedManager();
        state.ResumeTiming();
        store->insertAdsWithArray(notices, [] {});
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(fnd::Sandbox::home());
}
BENCHMARK(BM_InsertNotices)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same reply loaded again: every notice is already stored.
void BM_InsertKnownNotices(benchmark::State& state) {
    const auto notices = makeNotices(static_cast<int>(state.range(0)));
    freshSandbox();
    auto store = QVMSqliteManager::sharedManager();
    store->insertAdsWithArray(notices, [] {});
    for (auto _ : state) store->insertAdsWithArray(notices, [] {});
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(fnd::Sandbox::home());
}
BENCHMARK(BM_InsertKnownNotices)->Arg(1000)->Unit(benchmark::kMillisecond);

// Listing a store of notices (the message centre): time per notice.
void BM_ListNotices(benchmark::State& state) {
    freshSandbox();
    auto store = QVMSqliteManager::sharedManager();
    store->insertAdsWithArray(makeNotices(static_cast<int>(state.range(0))), [] {});
    for (auto _ : state) benchmark::DoNotOptimize(store->getLocalAds());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    fs::remove_all(fnd::Sandbox::home());
}
BENCHMARK(BM_ListNotices)->Arg(1000)->Unit(benchmark::kMillisecond);

// Growth: storing a reply of 100k new notices against one of 10k, each into
// an empty store, then listing them; "ratio" is the cost per notice of the
// large over the small (1: linear).
void BM_NoticeStoreGrowth10kTo100k(benchmark::State& state) {
    const auto small = makeNotices(10'000), large = makeNotices(100'000);
    double smallSeconds = 0, largeSeconds = 0;
    auto storeAndList = [](const QVMSqliteManager::Notices& notices) {
        freshSandbox();
        auto store = QVMSqliteManager::sharedManager();
        return bench::secondsOf([&] {
            store->insertAdsWithArray(notices, [] {});
            benchmark::DoNotOptimize(store->getLocalAds());
        });
    };
    for (auto _ : state) {
        smallSeconds += storeAndList(small);
        largeSeconds += storeAndList(large);
    }
    fs::remove_all(fnd::Sandbox::home());
    const double n = static_cast<double>(state.iterations());
    bench::reportGrowth(state, largeSeconds, smallSeconds, 100'000, 10'000, n);
}
BENCHMARK(BM_NoticeStoreGrowth10kTo100k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace
