#include "shell/base/QVMScreenClasses.h"

namespace screen {

// The registered class of that name, else a stand-in of that name.
#define QVM_DEFINE_SCREEN_CLASS(Name)                                  \
    const fnd::ClassInfo& Name() {                                     \
        static const fnd::ClassInfo& info = fnd::ClassInfo::define(#Name); \
        return info;                                                   \
    }
QVM_SCREEN_CLASSES(QVM_DEFINE_SCREEN_CLASS)
#undef QVM_DEFINE_SCREEN_CLASS

} // namespace screen
