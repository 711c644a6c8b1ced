#pragma once

#include <string>

namespace fnd {

// The app's sandbox home (Documents, Library, tmp live under it). The app sets
// it at start; the test harness gives every test a fresh one.
class Sandbox {
public:
    static std::string home();
    static void setHome(const std::string& path);
};

} // namespace fnd
