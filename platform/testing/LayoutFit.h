#pragma once

#include <string>
#include <vector>

#include "platform/ui/Types.h"

namespace harness {

// Checks that what a screen shows fits it: walks the shown tree and reports
// a label whose text is cut (ellipsis or lines left out) and a view that
// crosses its superview's or the screen's edge where nothing scrolls to
// show the rest. Hidden and transparent views and their subtrees are left out.
class LayoutFit {
public:
    struct Fault {
        std::string where;  // the classes from the window down, and the text
        std::string what;
    };

    static std::vector<Fault> check(const ui::ViewPtr& root);
    // Every shown window against the main screen.
    static std::vector<Fault> checkScreen();
    static std::string describe(const std::vector<Fault>& faults);
};

} // namespace harness
