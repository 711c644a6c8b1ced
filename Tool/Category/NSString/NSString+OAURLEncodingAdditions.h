#pragma once

#include <string>

namespace ext {

// Percent-encodes the UTF-8 bytes of the text: only A-Z a-z 0-9 "-" "." "_" "~"
// stay; every other byte becomes "%XX" (upper-case hex; a blank is %20).
std::string URLEncodedString(const std::string& text);

} // namespace ext
