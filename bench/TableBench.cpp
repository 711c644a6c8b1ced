#include <memory>
#include <string>

#include <benchmark/benchmark.h>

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
    int numberOfRowsInSection(TableView&, int) override { return kRows; }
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

} // namespace
