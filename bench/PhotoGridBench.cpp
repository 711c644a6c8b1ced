#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Snapshot.h"
#include "tests/platform/graphics/PNGMaker.h"

namespace {

// A sandbox whose photo library holds one picture.
struct Library {
    std::string home;

    explicit Library(const std::string& png) {
        home = (std::filesystem::temp_directory_path() / ("harvest-bench-photos-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(home);
        fnd::Sandbox::setHome(home);
        fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
        fnd::Registry::shared().reset();
        fnd::RunLoop::main().reset();
        const std::string photos = ui::ImagePickerController::photoLibraryDirectory();
        fnd::FileManager::removeItem(photos);
        fnd::FileManager::createDirectory(photos);
        fnd::FileManager::writeFile(fnd::FileManager::join(photos, "photo.png"), png, 0644, false);
    }
    ~Library() {
        fnd::GlobalQueue::drain();
        fnd::Registry::shared().reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
};

// The library's grid made and drawn, as the main thread does when it opens;
// the thumbnails' decoding (on workers) is waited for outside the timing.
double gridDrawn() {
    const double seconds = bench::secondsOf([] {
        auto picker = ui::ImagePickerController::create();
        picker->view()->setFrame(ui::Rect(0, 0, 375, 667));
        picker->topViewController()->view();
        picker->view()->layoutIfNeeded();
        benchmark::DoNotOptimize(ui::renderToCanvas(picker->view(), 2).get());
    });
    fnd::GlobalQueue::drain();
    fnd::RunLoop::main().runUntilIdle();
    return seconds;
}

// The photo grid with a 16384 by 16384 PNG (a gigabyte as a bitmap) against
// the grid with a 64 by 64 one: main-thread time to the first drawn frame.
void BM_PhotoGridWithHugePNG(benchmark::State& state) {
    const std::string huge = testpng::halvesPNG(16384), small = testpng::halvesPNG(64);
    double subject = 0, reference = 0;
    for (auto _ : state) {
        {
            Library library(huge);
            subject += gridDrawn();
        }
        {
            Library library(small);
            reference += gridDrawn();
        }
    }
    bench::reportRatio(state, subject, reference, static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhotoGridWithHugePNG)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
