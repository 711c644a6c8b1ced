#pragma once

#include "platform/ui/ViewController.h"

namespace ext {

// The top-most controller on display, for the gesture and idle rules: what
// the main (normal-level) window's root presents, one level only, else the
// controller owning the window's first subview; a tab bar controller answers
// with the top of its selected stack, a navigation controller with its top.
ui::ViewControllerPtr getCurrentVC();

} // namespace ext
