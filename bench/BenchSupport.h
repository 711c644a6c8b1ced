#pragma once

// What the ratio cases share: each times its subject and its reference
// alternately in one loop, so a busy machine weighs on both alike, and
// reports "ms" (the subject), "ref_ms" and "ratio" (subject over reference),
// which scripts/bench reads.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

inline double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `subject` and `reference` are totals over `runs` of each.
inline void reportRatio(benchmark::State& state, double subject, double reference, double runs) {
    state.counters["ms"] = runs > 0 ? subject / runs * 1e3 : 0;
    state.counters["ref_ms"] = runs > 0 ? reference / runs * 1e3 : 0;
    state.counters["ratio"] = reference > 0 ? subject / reference : 0;
}

// Growth checks: the same work on a large and a small input, `runs` times
// each; "ms" and "ref_ms" are one run of each, "ratio" the cost per item of
// the large over the small (1: the cost grows linearly).
inline void reportGrowth(benchmark::State& state, double large, double small, double largeItems, double smallItems,
                         double runs) {
    state.counters["ms"] = runs > 0 ? large / runs * 1e3 : 0;
    state.counters["ref_ms"] = runs > 0 ? small / runs * 1e3 : 0;
    state.counters["ratio"] = small > 0 && largeItems > 0 ? (large / largeItems) / (small / smallItems) : 0;
}

// Medians of paired runs, the two sides taking turns to go first: a busy
// machine's stalls and a cache one side warmed for the other weigh on neither.
class InTurns {
public:
    // Times one run of each; false when either says it failed.
    template <class Subject, class Reference>
    bool run(Subject subject, Reference reference) {
        bool ok = true;
        auto timeOf = [&ok](auto& work) { return secondsOf([&] { ok = work() && ok; }); };
        if (turn_++ % 2 == 0) {
            subject_.push_back(timeOf(subject));
            reference_.push_back(timeOf(reference));
        } else {
            reference_.push_back(timeOf(reference));
            subject_.push_back(timeOf(subject));
        }
        return ok;
    }
    void report(benchmark::State& state) { reportRatio(state, median(subject_), median(reference_), 1); }

private:
    static double median(std::vector<double>& v) {
        if (v.empty()) return 0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
    std::vector<double> subject_, reference_;
    size_t turn_ = 0;
};

} // namespace bench
