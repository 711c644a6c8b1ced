#pragma once

#include <cstddef>

// Shared libraries loaded on first use. For each such library the build
// generates (cmake/LazyLibraries.cmake) one assembly stub per exported
// function under the function's own name: the stub jumps through a slot of
// the library's table, and while a slot is still empty (zero) to a thunk that
// loads the library and fills the slot. So the program starts without the library and
// pays for it the first time one of its functions is called. The layout below
// is what the generated assembly lays down.
extern "C" {

struct HarvestLazyLibrary {
    void** slots;                 // one per function, in name order
    const unsigned* nameOffsets;  // into names
    const char* names;            // the functions' names, NUL-separated
    const char* soname;           // what to load
    size_t count;
    void* handle;                 // set once loaded
};

// Called by the thunks (with every argument register saved): loads the
// library if need be, fills the slot and returns the function. A library or
// function that cannot be found ends the process with a message.
void* harvest_lazy_resolve(HarvestLazyLibrary* library, size_t index);
}
