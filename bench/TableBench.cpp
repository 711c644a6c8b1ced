#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableView.h"

using namespace ui;

namespace {

constexpr int kRows = 1000;
constexpr double kRowHeight = 44;
constexpr double kVisibleHeight = kRowHeight * 20;  // 20 visible cells

struct Rows : TableViewDataSource, TableViewDelegate {
    explicit Rows(int count = kRows) : count(count) {}
    int count;
    int numberOfRowsInSection(TableView&, int) override { return count; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row", ip);
        cell->textLabel()->setText("row " + std::to_string(ip.row));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return kRowHeight; }
};

void fresh() {
    fnd::RunLoop::main().reset();
    fnd::Registry::shared().reset();
    fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
}

std::shared_ptr<TableView> makeTable(const std::shared_ptr<Rows>& rows) {
    auto table = TableView::create(Rect(0, 0, 375, kVisibleHeight), TableViewStyle::Plain);
    table->registerClass(TableViewCell::classInfo(), "row");
    table->setDataSource(rows);
    table->setDelegate(rows);
    return table;
}

// Building the table and laying out its first screen of 20 cells.
void BM_TableBuildAndFirstLayout(benchmark::State& state) {
    fresh();
    auto rows = std::make_shared<Rows>();
    for (auto _ : state) {
        auto table = makeTable(rows);
        table->reloadData();
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_TableBuildAndFirstLayout)->Unit(benchmark::kMicrosecond);

// Scrolls by `step` points per frame over the whole table.
void scrollFrames(benchmark::State& state, double step) {
    fresh();
    auto rows = std::make_shared<Rows>();
    auto table = makeTable(rows);
    table->reloadData();
    double maxY = kRows * kRowHeight - kVisibleHeight;
    double y = 0;
    for (auto _ : state) {
        y += step;
        if (y > maxY) y = 0;
        table->setContentOffset({0, y});
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
    state.SetItemsProcessed(state.iterations());
}

// A whole screen per frame: every visible cell is replaced (reused and
// reconfigured). Time per visible frame.
void BM_TableScrollFrame(benchmark::State& state) { scrollFrames(state, kVisibleHeight); }
BENCHMARK(BM_TableScrollFrame)->Unit(benchmark::kMicrosecond);

// One row per frame, as a drag does: one cell in, one out.
void BM_TableScrollByRow(benchmark::State& state) { scrollFrames(state, kRowHeight); }
BENCHMARK(BM_TableScrollByRow)->Unit(benchmark::kMicrosecond);

// Growth: a table of 100k rows against one of 1k. Reloading asks every row's
// height, so its "ratio" is per row (1: linear); a scrolled frame builds only
// the visible cells, so its "ratio" is per frame (1: no growth at all).
void BM_TableReloadGrowth1kTo100k(benchmark::State& state) {
    fresh();
    auto small = std::make_shared<Rows>(1'000), large = std::make_shared<Rows>(100'000);
    double smallSeconds = 0, largeSeconds = 0;
    for (auto _ : state) {
        smallSeconds += bench::secondsOf([&] { makeTable(small)->reloadData(); });
        largeSeconds += bench::secondsOf([&] { makeTable(large)->reloadData(); });
    }
    bench::reportGrowth(state, largeSeconds, smallSeconds, 100'000, 1'000, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TableReloadGrowth1kTo100k)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1);

void BM_TableFrameGrowth1kTo100k(benchmark::State& state) {
    fresh();
    auto small = std::make_shared<Rows>(1'000), large = std::make_shared<Rows>(100'000);
    auto smallTable = makeTable(small), largeTable = makeTable(large);
    smallTable->reloadData();
    largeTable->reloadData();
    double smallSeconds = 0, largeSeconds = 0, y = 0;
    const double maxY = 1'000 * kRowHeight - kVisibleHeight;
    for (auto _ : state) {
        y = y + kVisibleHeight > maxY ? 0 : y + kVisibleHeight;
        // The same offsets in both; the large table's are far from its end, as a user's would be.
        smallSeconds += bench::secondsOf([&] { smallTable->setContentOffset({0, y}); });
        largeSeconds += bench::secondsOf([&] { largeTable->setContentOffset({0, y + 50'000 * kRowHeight}); });
        benchmark::DoNotOptimize(largeTable->visibleCells().size());
    }
    bench::reportRatio(state, largeSeconds, smallSeconds, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TableFrameGrowth1kTo100k)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);

} // namespace
