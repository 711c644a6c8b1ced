#include "platform/foundation/LazyLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

extern "C" void* harvest_lazy_resolve(HarvestLazyLibrary* library, size_t index) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    // Two threads may reach here for one slot: the second finds the same function.
    if (!library->handle) {
        // Global, as if linked: libraries loaded later (plug-ins) see it too.
        library->handle = dlopen(library->soname, RTLD_LAZY | RTLD_GLOBAL);
        if (!library->handle) {
            std::fprintf(stderr, "harvest: cannot load %s: %s\n", library->soname, dlerror());
            std::abort();
        }
        // Every slot at once (a fraction of a millisecond): a later first call,
        // on any thread, then never waits here or in dlsym, which another
        // thread's load of a large library holds up for tens of milliseconds.
        // One not found stays empty, to fail as below when called.
        for (size_t i = 0; i < library->count; ++i)
            if (void* fn = dlsym(library->handle, library->names + library->nameOffsets[i]))
                __atomic_store_n(&library->slots[i], fn, __ATOMIC_RELEASE);
    }
    const char* name = library->names + library->nameOffsets[index];
    void* fn = dlsym(library->handle, name);
    if (!fn) {
        std::fprintf(stderr, "harvest: %s has no %s\n", library->soname, name);
        std::abort();
    }
    __atomic_store_n(&library->slots[index], fn, __ATOMIC_RELEASE);
    return fn;
}
