// libFuzzer's view of one registered target (HARVEST_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"

namespace {
const fuzz::Target* gTarget = nullptr;
}

// Finds the target named by HARVEST_FUZZ_TARGET at build, aborting with a message when none has
// that name; the process setup runs before the target's own setUp.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gTarget = fuzz::find(HARVEST_FUZZ_TARGET);
    if (!gTarget) {
        std::fprintf(stderr, "no fuzz target named %s\n", HARVEST_FUZZ_TARGET);
        std::abort();
    }
    fuzz::setUpProcess();
    if (gTarget->setUp) gTarget->setUp();
    return 0;
}

// Every input goes to the target's run; the result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gTarget->run(data, size);
    return 0;
}
