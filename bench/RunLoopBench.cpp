#include <benchmark/benchmark.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"

using namespace fnd;

namespace {

void freshLoop() {
    RunLoop::main().reset();
    Clock::shared().useVirtual(Clock::kVirtualEpoch);
}

// Tasks posted to the main queue and drained: tasks per second.
void BM_MainQueueTasks(benchmark::State& state) {
    freshLoop();
    const auto batch = state.range(0);
    int64_t ran = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) MainQueue::async([&ran] { ++ran; });
        RunLoop::main().runUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_MainQueueTasks)->Arg(1)->Arg(100)->Arg(10'000);

// One-shot timers spread over a second of virtual time: timers per second.
void BM_OneShotTimers(benchmark::State& state) {
    freshLoop();
    const auto count = state.range(0);
    int64_t fired = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < count; ++i)
            MainQueue::after(static_cast<double>(i % 100) / 100.0 + 0.001, [&fired] { ++fired; });
        RunLoop::main().runFor(1.0);
    }
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(fired);
}
BENCHMARK(BM_OneShotTimers)->Arg(10)->Arg(100)->Arg(1000);

// Repeating timers side by side, as screens with countdowns keep them.
void BM_RepeatingTimers(benchmark::State& state) {
    freshLoop();
    int64_t fired = 0;
    std::vector<std::shared_ptr<Timer>> timers;
    for (int64_t i = 0; i < state.range(0); ++i)
        timers.push_back(Timer::scheduled(1.0, true, [&fired](Timer&) { ++fired; }));
    for (auto _ : state) RunLoop::main().runFor(1.0);
    for (auto& t : timers) t->invalidate();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(fired);
}
BENCHMARK(BM_RepeatingTimers)->Arg(1)->Arg(10)->Arg(100);

} // namespace
