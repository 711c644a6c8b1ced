#pragma once

#include <string>

namespace ext {

// A new random UUID: 36 upper-case characters, 8-4-4-4-12.
std::string UUID();
// Milliseconds since 1970 on the clock, as a whole number.
std::string UUIDTimestamp();

} // namespace ext
