#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The fuzz targets: each turns one input into calls of the code that reads
// outside data and checks what must hold whatever the input. The same entry
// runs under libFuzzer (fuzz/FuzzMain.cpp, built with HARVEST_FUZZ) and in
// the normal test suite, which replays the seed corpus and every crash input
// kept in fuzz/crashes/<target>/.
namespace fuzz {

struct Target {
    const char* name;
    // Once per process (or test), after the sandbox, clock and time zone are set.
    void (*setUp)();
    // One input. State left behind must not change what the next input does.
    void (*run)(const uint8_t* data, size_t size);
    // After the last input of a test (the fuzz programs just exit).
    void (*tearDown)();
};

const std::vector<Target>& targets();
const Target* find(std::string_view name);

// What the fuzz programs do before the first input (the tests use their
// fixture): a sandbox folder, the virtual clock, TZ=Asia/Shanghai.
void setUpProcess();

// A broken property: aborts under the fuzzer (so the input is kept as a
// crash); the tests install a handler that records a failure instead.
void check(bool holds, const char* what);
void setCheckHandler(std::function<void(const char* what)> handler);

// Reads an input front to back: a few selector bytes, then text.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // The next byte, 0 past the end.
    uint8_t byte();
    // The next 8 bytes as a double (any bit pattern: NaN and infinities too).
    double number();
    // Up to `max` bytes up to the next NUL (dropped), or the rest.
    std::string text(size_t max = SIZE_MAX);
    std::string rest();
    bool empty() const { return pos_ >= size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

} // namespace fuzz
