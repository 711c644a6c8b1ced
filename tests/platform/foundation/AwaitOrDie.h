#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace harness {

// The result of a thread's work. A deadlock must fail, not stall the suite;
// its threads cannot be joined, so the process ends with the reason.
template <class T>
T awaitOrDie(std::future<T>& f, const char* what) {
    if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: %s never finished\n", what);
        std::_Exit(1);
    }
    return f.get();
}

} // namespace harness
