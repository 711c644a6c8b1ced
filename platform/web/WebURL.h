#pragma once

#include <string>

namespace web {

// Resolves a reference (a script's src, a location assignment) against the
// page's URL: absolute, scheme-relative, absolute path, query, fragment or
// relative path with dot segments. An empty base leaves the reference as is.
std::string resolveURL(const std::string& base, const std::string& reference);

// Whether the platform would make a URL of the text: a scheme, and no white
// space, control characters, quotes or angle brackets ("about:blank" is one).
bool isLoadableURL(const std::string& url);

// The URL without its fragment.
std::string stripFragment(const std::string& url);

} // namespace web
