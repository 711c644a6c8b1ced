/*
 * Times one fixed screen of 100 labels and 100 image cells drawn to a 2x canvas, written as a PNG
 * snapshot, and both in turns. Each benchmark builds its screen once, outside the timed loop. The
 * snapshot benchmarks write to one temp file per process and remove it after the loop.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench/BenchSupport.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"

namespace {

// A 375×667 screen of 200 cells in 20 rows: labels and images alternating.
ui::ViewPtr makeScreen() {
    auto root = ui::View::create(ui::Rect(0, 0, 375, 667));
    root->setBackgroundColor(ui::Color::fromHex(0xF2F2F2));
    // One icon object is given to every image cell.
    auto icon = gfx::Image::withColor(ui::Color::fromHex(0xF56B67), {24, 24}, 2);
    const double w = 375.0 / 10, h = 667.0 / 20;
    for (int i = 0; i < 200; ++i) {
        // Column is i % 10 and row i / 10: cell 37 sits at x = 7 × 37.5 = 262.5, y = 3 × 33.35 =
        // 100.05.
        ui::Rect frame((i % 10) * w, (i / 10) * h, w, h);
        // Even indexes get labels and odd ones images, so 100 of each.
        if (i % 2 == 0) {
            auto label = ui::Label::create(frame);
            label->setText("标签" + std::to_string(i));
            label->setFont(gfx::Font::systemFont(12));
            label->setTextColor(ui::Color::fromHex(0x37434F));
            root->addSubview(label);
        } else {
            auto image = ui::ImageView::create(frame);
            image->setImage(icon);
            image->setContentMode(ui::ContentMode::ScaleAspectFit);
            root->addSubview(image);
        }
    }
    root->layoutIfNeeded();
    return root;
}

std::string snapshotPath() {
    // The process id in the name keeps two bench processes from writing the same file.
    return (std::filesystem::temp_directory_path() / ("harvest-snapshot-bench-" + std::to_string(getpid()) + ".png"))
        .string();
}

void BM_RenderScreen(benchmark::State& state) {
    auto root = makeScreen();
    for (auto _ : state) {
        auto canvas = ui::renderToCanvas(root, 2);
        benchmark::DoNotOptimize(canvas.get());
    }
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

void BM_SnapshotScreenToPNG(benchmark::State& state) {
    auto root = makeScreen();
    auto path = snapshotPath();
    // Every iteration writes over the same path.
    for (auto _ : state) benchmark::DoNotOptimize(ui::snapshot(root, path, 2));
    std::remove(path.c_str());
}
BENCHMARK(BM_SnapshotScreenToPNG)->Unit(benchmark::kMillisecond);

// A PNG snapshot of the screen at 2x against drawing it alone.
void BM_SnapshotVersusDrawing(benchmark::State& state) {
    auto root = makeScreen();
    auto path = snapshotPath();
    double drawing = 0, snapshot = 0;
    for (auto _ : state) {
        // Both are timed in the same iteration, so each pair sees the same machine state.
        drawing += bench::secondsOf([&] { benchmark::DoNotOptimize(ui::renderToCanvas(root, 2).get()); });
        snapshot += bench::secondsOf([&] { benchmark::DoNotOptimize(ui::snapshot(root, path, 2)); });
    }
    std::remove(path.c_str());
    const double n = static_cast<double>(state.iterations());
    // The snapshot is the subject and drawing the reference, both summed over n iterations.
    bench::reportRatio(state, snapshot, drawing, n);
}
BENCHMARK(BM_SnapshotVersusDrawing)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace
