#pragma once

#include "platform/foundation/ClassInfo.h"

// The class values of the screens that shared cells compare their rows'
// screen class with (by identity; a subclass matches nothing). Each token is
// the class registered under the screen's name: a screen class declares
// itself with FND_CLASS and registers with FND_REGISTER_CLASS in its .cpp, so
// its classInfo() and the token are one object. Until a screen is linked in,
// its token is a class of that name made on first use, so the cells and their
// rules work before the screen exists. Ask for tokens only after start-up
// (never from a static initialiser), when every linked class is registered.
#define QVM_SCREEN_CLASSES(X)                  \
    X(QVMDiscoverViewController)               \
    X(QVMModifyAuthenPhoneViewController)      \
    X(QVMModifyByTradePasswordViewController)  \
    X(QVMModifyLoginPasswordViewController)    \
    X(QVMParentAccountStepOneViewController)   \
    X(QVMParentAccountStepThreeViewController) \
    X(QVMParentAccountStepTwoViewController)   \
    X(QVMParentPhoneViewController)            \
    X(QVMPhoneAbountViewController)            \
    X(QVMPhoneAuthenDetailViewController)      \
    X(QVMPhoneAuthenViewController)            \
    X(QVMRealNameAuthenticatingViewController) \
    X(QVMResetTradePasswordViewController)     \
    X(QVMTradePasswordViewController)          \
    X(QVMZOQHomeViewController)

namespace screen {
#define QVM_DECLARE_SCREEN_CLASS(Name) const fnd::ClassInfo& Name();
QVM_SCREEN_CLASSES(QVM_DECLARE_SCREEN_CLASS)
#undef QVM_DECLARE_SCREEN_CLASS

// Whether `cls` is exactly that screen class (null is no screen).
inline bool is(const fnd::ClassInfo* cls, const fnd::ClassInfo& screen) { return cls == &screen; }
} // namespace screen
