#pragma once

#include <string>

namespace web {

// Resolves a reference (a script's src, a location assignment) against the
// page's URL: absolute, scheme-relative, absolute path, query, fragment or
// relative path with dot segments. An empty base leaves the reference as is.
std::string resolveURL(const std::string& base, const std::string& reference);

// The URL without its fragment.
std::string stripFragment(const std::string& url);

} // namespace web
